// The one way a task in the store is changed and saved: the store first (the interface answers at
// once), then the whole changed record is written and queued for sync.
import type { Task } from "./records";
import { saveTask } from "./repositories/tasks";
import { useStore } from "./store";

export type TaskPatch = Partial<Task> | ((task: Task) => Partial<Task>);

/**
 * Applies `patch` (with `updatedAt` now) to the store's task `id` and saves it. Answers the changed
 * task, or null when the store has no such task (nothing is written). Rejects with the save's
 * error; the store keeps the change.
 */
export async function updateTask(id: string, patch: TaskPatch): Promise<Task | null> {
  const current = useStore.getState().tasks.find((t) => t.id === id);
  if (!current) return null;
  const changes = { ...(typeof patch === "function" ? patch(current) : patch), updatedAt: new Date().toISOString() };
  useStore.getState().patchTask(id, changes);
  const changed = { ...current, ...changes };
  await saveTask(changed);
  return changed;
}
