// The operations every view uses to make and change tasks: the store first, so the interface
// answers at once, then the repositories, which write the whole record and queue it for sync.
//
// A change reaches the store as it will be stored (validated: a title cut to its limit shows cut).
// A failing save rejects to the caller; `updateTask` also puts the task back in the store as it is
// stored and says so in a toast, so a change that was not saved is never shown as saved.
import type { Task } from "../data/records";
import { saveTask, writeTasksTogether } from "../data/repositories/tasks";
import { useStore } from "../data/store";
import { validateTask } from "../data/validation";
import { makeTask } from "./makeTask";
import { orderSubtasks } from "./ordering";

/** The toast of a change that could not be saved (the row shows the task as stored). */
export const SAVE_FAILED = "Could not save that change. Try again.";

export type TaskPatch = Partial<Task> | ((task: Task) => Partial<Task>);

const nowIso = () => new Date().toISOString();
const storedTask = (id: string): Task | undefined => useStore.getState().tasks.find((t) => t.id === id);

/**
 * A new subtask of `parent` (its current record in the store when there is one): the parent's
 * case and privacy, no number, so it comes last among its siblings.
 */
export function makeSubtask(parent: Task, title: string): Task {
  const current = storedTask(parent.id) ?? parent;
  return { ...makeTask(title, current.caseId), parentId: current.id, keepPrivate: current.keepPrivate };
}

/** Puts a new task into the store and saves it. */
export async function addTask(task: Task): Promise<void> {
  useStore.getState().upsertTask(task);
  await saveTask(task);
}

/**
 * Applies `patch` (with `updatedAt` now) to the store's task `id` and saves the whole changed
 * record. The changed fields reach the store as they will be stored (validated: a title cut to its
 * limit shows cut; a ValidationError changes nothing). Answers the changed task, or null when the
 * store has no such task (nothing is written). When the save fails, the task goes back to its
 * stored form in the store (unless changed again meanwhile), a toast says so, and the failure is
 * raised, so an editor can keep the text for another try.
 */
export async function updateTask(id: string, patch: TaskPatch): Promise<Task | null> {
  const current = storedTask(id);
  if (!current) return null;
  const asked = typeof patch === "function" ? patch(current) : patch;
  const clean = validateTask({ ...current, ...asked, updatedAt: nowIso() });
  const changes: Partial<Task> = { updatedAt: clean.updatedAt, briefPinned: clean.briefPinned };
  for (const key of Object.keys(asked) as Array<keyof Task>) Object.assign(changes, { [key]: clean[key] });
  const changed: Task = { ...current, ...changes };
  const { upsertTask } = useStore.getState();
  upsertTask(changed);
  try {
    await saveTask(changed);
  } catch (error) {
    console.error("task: could not save a change", error);
    if (storedTask(id) === changed) upsertTask(current);
    useStore.getState().showToast(SAVE_FAILED);
    throw error;
  }
  return changed;
}

/** A batch of task changes that `commitTasks` makes at once. */
export interface TaskBatch {
  /** Whole records put into the store (new ones, or deleted ones brought back). */
  put?: readonly Task[];
  /** Changes to tasks the store holds (or that `put` brings); other ids are skipped. */
  patches?: ReadonlyArray<{ id: string; patch: Partial<Task> }>;
  /** Tasks taken out of the store and soft-deleted; ids the store does not hold are skipped. */
  removed?: readonly string[];
}

/**
 * Makes a batch of task changes as one: the store takes all of it in one change (one drawing,
 * however many tasks), then the database in one transaction, so a failure or a kill part way
 * leaves none of it written (thousands of rows in one go rather than one commit each). Every put
 * or changed record gets `updatedAt` now and is written once. A change made meanwhile is saved
 * after it, since other statements wait for the transaction. Answers the saved records and the
 * removed ones as they were.
 */
export async function commitTasks(batch: TaskBatch): Promise<{ saved: Task[]; removed: Task[] }> {
  const updatedAt = nowIso();
  const held = new Map(useStore.getState().tasks.map((t) => [t.id, t]));
  const changed = new Map<string, Task>();
  for (const task of batch.put ?? []) changed.set(task.id, { ...task, updatedAt });
  for (const { id, patch } of batch.patches ?? []) {
    const base = changed.get(id) ?? held.get(id);
    if (base) changed.set(id, { ...base, ...patch, updatedAt });
  }
  const removed = (batch.removed ?? []).flatMap((id) => held.get(id) ?? []);
  const saved = [...changed.values()];
  if (saved.length === 0 && removed.length === 0) return { saved, removed };
  const removedIds = removed.map((t) => t.id);
  useStore.getState().changeTasks({ put: saved, removed: new Set(removedIds) });
  await writeTasksTogether({ saved, deleted: removedIds });
  return { saved, removed };
}

/**
 * `updateTask` for many tasks, as one batch (`commitTasks`). Ids the store does not hold are
 * skipped. Answers the saved records.
 */
export async function updateTasks(patches: ReadonlyArray<{ id: string; patch: Partial<Task> }>): Promise<Task[]> {
  return (await commitTasks({ patches })).saved;
}

/**
 * The tasks `ids` the store holds, each followed by its subtasks in subtask order (any status):
 * what goes with a task when it goes.
 */
export function withSubtasks(ids: readonly string[]): Task[] {
  const byId = new Map<string, Task>();
  const children = new Map<string, Task[]>();
  for (const t of useStore.getState().tasks) {
    byId.set(t.id, t);
    if (!t.parentId) continue;
    const group = children.get(t.parentId);
    if (group) group.push(t);
    else children.set(t.parentId, [t]);
  }
  const taken = new Map<string, Task>();
  for (const id of ids) {
    const task = byId.get(id);
    if (!task || taken.has(id)) continue;
    taken.set(id, task);
    for (const sub of orderSubtasks(children.get(id) ?? [])) if (!taken.has(sub.id)) taken.set(sub.id, sub);
  }
  return [...taken.values()];
}

/**
 * Deletes tasks together with their subtasks, so that no subtask stays behind without its
 * parent: out of the store, then soft-deleted in one transaction. Answers the removed records as
 * they were (what an undo brings back with `restoreTasks`).
 */
export async function deleteTasks(ids: readonly string[]): Promise<Task[]> {
  return (await commitTasks({ removed: withSubtasks(ids).map((t) => t.id) })).removed;
}

/**
 * Moves a task to another case. A top-level task takes its subtasks along, in one batch; a
 * subtask moved on its own becomes a top-level task there, since its parent's list is where it is
 * shown. Answers the moved task, or null when the store has no such task.
 */
export async function moveToCase(id: string, caseId: string): Promise<Task | null> {
  const task = storedTask(id);
  if (!task) return null;
  if (task.caseId === caseId) return task;
  const patches = task.parentId
    ? [{ id, patch: { caseId, parentId: null } }]
    : withSubtasks([id]).map((t) => ({ id: t.id, patch: { caseId } }));
  const { saved } = await commitTasks({ patches });
  return saved.find((t) => t.id === id) ?? null;
}

/**
 * Makes task `taskId` a subtask of `parentId`. It stays private when it was, and becomes private
 * under a private parent (a parent missing from the store leaves the task's own value).
 */
export function attachSubtask(taskId: string, parentId: string): Promise<Task | null> {
  const parentPrivate = storedTask(parentId)?.keepPrivate ?? false;
  return updateTask(taskId, (task) => ({ parentId, keepPrivate: task.keepPrivate || parentPrivate }));
}

/** A deleted task's record as it comes back: the same, not deleted. */
export function undeleted(task: Task): Task {
  const copy: Task = { ...task };
  delete copy.deletedAt;
  return copy;
}

/** Brings deleted tasks back, each undeleted with `updatedAt` now, as one batch (`commitTasks`). */
export async function restoreTasks(tasks: readonly Task[]): Promise<void> {
  await commitTasks({ put: tasks.map(undeleted) });
}
