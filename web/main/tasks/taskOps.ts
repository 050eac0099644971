// The operations every view uses to make and change tasks: the store first, so the interface
// answers at once, then the repositories, which write the whole record and queue it for sync.
//
// Saves are not guarded: a failing save rejects to the caller (and from there to the page's crash
// log) while the store keeps the change. Nothing here rolls back.
import type { Task } from "../data/records";
import { saveTask, saveTasks, saveTasksTogether } from "../data/repositories/tasks";
import { useStore } from "../data/store";
import { makeTask } from "./makeTask";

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
