// The operations every view uses to make and change tasks: the store first, so the interface
// answers at once, then the repositories, which write the whole record and queue it for sync.
//
// A change reaches the store as it will be stored (validated: a title cut to its limit shows cut).
// A failing save rejects to the caller; `updateTask` also puts the task back in the store as it is
// stored and says so in a toast, so a change that was not saved is never shown as saved.
import type { Task } from "../data/records";
import { saveTask, saveTasks, saveTasksTogether } from "../data/repositories/tasks";
import { useStore } from "../data/store";
import { validateTask } from "../data/validation";
import { makeTask } from "./makeTask";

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

/**
 * `updateTask` for many tasks: every change reaches the store in one store change (one drawing,
 * however long the list), then the changed records are saved together in one transaction, each row
 * written once (thousands of rows in one go rather than one commit each). A change made meanwhile
 * is saved after it, since other statements wait for the transaction. Ids the store does not hold
 * are skipped. Answers the saved records.
 */
export async function updateTasks(patches: ReadonlyArray<{ id: string; patch: Partial<Task> }>): Promise<Task[]> {
  const updatedAt = nowIso();
  const known = new Set(useStore.getState().tasks.map((t) => t.id));
  const changes = new Map<string, Partial<Task>>();
  for (const { id, patch } of patches) {
    if (known.has(id)) changes.set(id, { ...changes.get(id), ...patch, updatedAt });
  }
  if (changes.size === 0) return [];
  useStore.getState().patchTasks(changes);
  const stored = new Map(useStore.getState().tasks.map((t) => [t.id, t]));
  const saved = [...changes.keys()].map((id) => stored.get(id) as Task);
  await saveTasksTogether(saved);
  return saved;
}

/**
 * Makes task `taskId` a subtask of `parentId`. It stays private when it was, and becomes private
 * under a private parent (a parent missing from the store leaves the task's own value).
 */
export function attachSubtask(taskId: string, parentId: string): Promise<Task | null> {
  const parentPrivate = storedTask(parentId)?.keepPrivate ?? false;
  return updateTask(taskId, (task) => ({ parentId, keepPrivate: task.keepPrivate || parentPrivate }));
}

/** Brings deleted tasks back: each undeleted with `updatedAt` now, into the store, then all saved. */
export async function restoreTasks(tasks: readonly Task[]): Promise<void> {
  const updatedAt = nowIso();
  const restored = tasks.map((task) => {
    const copy: Task = { ...task, updatedAt };
    delete copy.deletedAt;
    return copy;
  });
  for (const task of restored) useStore.getState().upsertTask(task);
  await saveTasks(restored);
}
