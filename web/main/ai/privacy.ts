// What the AI may see of the user's tasks: a task marked private, every task of a private case and
// every subtask of such a task stay on this device. Text the user types is sent as it is.
import type { Case, Task } from "../data/records";

/** The fields the privacy rule reads. */
export type PrivacyTask = Pick<Task, "id" | "caseId" | "keepPrivate"> & { parentId?: string | null };

/** The tasks that may be shown to the AI, in their order. */
export function filterPrivateTasks<T extends PrivacyTask>(tasks: readonly T[], cases: readonly Pick<Case, "id" | "keepPrivate">[] = []): T[] {
  const privateCases = new Set(cases.filter((c) => c.keepPrivate).map((c) => c.id));
  const hidden = new Set(tasks.filter((t) => t.keepPrivate || privateCases.has(t.caseId)).map((t) => t.id));
  return tasks.filter((t) => !t.keepPrivate && !privateCases.has(t.caseId) && !(t.parentId && hidden.has(t.parentId)));
}

/** True when the task, its case or its parent task is marked private. */
export function isPrivateTask(
  task: Pick<Task, "keepPrivate">,
  taskCase?: Pick<Case, "keepPrivate"> | null,
  parent?: Pick<Task, "keepPrivate"> | null,
): boolean {
  return task.keepPrivate || Boolean(taskCase?.keepPrivate) || Boolean(parent?.keepPrivate);
}
