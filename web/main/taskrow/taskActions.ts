// The task operations as the task list's rows, the task settings dialog and the project panel ask
// them: each runs the shared operation from its surface, which records and says what the
// operations table holds for it.
import type { Task } from "../data/records";
import { useStore } from "../data/store";
import * as op from "../tasks/operations/table";
import { run } from "../tasks/operations/run";
import type { Telemetry } from "../telemetry/telemetry";

/** Stores the task done, records the completion and says so. */
export async function completeTask(id: string, telemetry: Telemetry): Promise<void> {
  await run(op.complete, { id }, "list", telemetry);
}

/** Keeps an AI suggestion: it stops being new. */
export async function keepSuggestion(id: string, telemetry: Telemetry): Promise<void> {
  await run(op.keep, { id }, "list", telemetry);
}

/** Takes a task and its subtasks out of the store and marks them deleted, together. */
export async function deleteTask(id: string, telemetry: Telemetry, surface: "list" | "taskSettings" = "list"): Promise<void> {
  await run(op.remove, { id }, surface, telemetry);
}

/** Sends the task away for `minutes` as a check-in. */
export async function snoozeTask(id: string, minutes: number, telemetry: Telemetry): Promise<void> {
  await run(op.snoozeForCheckin, { id, minutes }, "list", telemetry);
}

/** The list's mark: the flag, and with marks following priority the flag's urgency and importance too. */
export async function setMark(id: string, flag: number, telemetry: Telemetry): Promise<void> {
  await run(op.setMark, { id, flag }, "list", telemetry);
}

/** Flips whether the AI may see a task, and gives its subtasks the same value; says which way it went. */
export async function toggleKeepPrivate(id: string, telemetry: Telemetry): Promise<void> {
  await run(op.toggleKeepPrivate, { id }, "list", telemetry);
}

/** Puts a task on the brief or takes it off. */
export async function toggleBriefPinned(id: string, telemetry: Telemetry): Promise<void> {
  await run(op.toggleBriefPinned, { id }, "list", telemetry);
}

/** A new open subtask of `parent` with the typed title (nothing for a blank one), stored and recorded. */
export async function addSubtaskTitled(parent: Task, typed: string, telemetry: Telemetry): Promise<Task | null> {
  return run(op.addStep, { parent, title: typed }, "taskSettings", telemetry);
}

/** Ticks a subtask done or back open; a tick to done counts as a completion. */
export async function toggleSubtaskDone(id: string, telemetry: Telemetry, surface: "taskSettings" | "project" = "taskSettings"): Promise<void> {
  const task = useStore.getState().tasks.find((t) => t.id === id);
  if (task) await run(task.status === "done" ? op.reopen : op.complete, { id }, surface, telemetry);
}
