// The operations every view uses to make and change tasks: the store first, so the interface
// answers at once, then the repositories, which write the whole record and queue it for sync.
//
// Saves are not guarded: a failing save rejects to the caller (and from there to the page's crash
// log) while the store keeps the change. Nothing here rolls back.
import type { Task } from "../data/records";
import { saveTask, writeTasksTogether } from "../data/repositories/tasks";
import { useStore } from "../data/store";
import { makeTask } from "./makeTask";
import { orderSubtasks } from "./ordering";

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
 * record. Answers the changed task, or null when the store has no such task (nothing is written).
 */
export async function updateTask(id: string, patch: TaskPatch): Promise<Task | null> {
  const current = storedTask(id);
  if (!current) return null;
  const changes = { ...(typeof patch === "function" ? patch(current) : patch), updatedAt: nowIso() };
  useStore.getState().patchTask(id, changes);
  const changed = { ...current, ...changes };
  await saveTask(changed);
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
