// The task operations as the golden layout's views ask them (the ladder, the detail drawer, the
// briefing, the day block): each runs the shared operation from this surface, which records and
// says what the operations table holds for the golden shell.
import type { Task } from "../data/records";
import { makeTask } from "../tasks/makeTask";
import * as op from "../tasks/operations/table";
import { run } from "../tasks/operations/run";
import type { Telemetry } from "../telemetry/telemetry";

export { DEFAULT_PLANNED_MINS } from "../tasks/operations/table";
export const DEFAULT_STEP_TITLE = "New step";

/** Done when it is not, open again when it is; Undo puts the old status back. */
export async function toggleDone(task: Task, telemetry: Telemetry): Promise<void> {
  await run(task.status === "done" ? op.reopen : op.complete, { id: task.id }, "golden", telemetry);
}

/** Snoozed with a check-in tomorrow at 09:00; Undo puts the old status and check-in back. */
export async function snoozeToTomorrow(task: Task, telemetry: Telemetry): Promise<void> {
  await run(op.snoozeToTomorrow, { id: task.id }, "golden", telemetry);
}

/** Deletes the task and its subtasks (archived ones too) together; Undo brings every one back, also together. */
export async function deleteWithUndo(task: Task, telemetry: Telemetry): Promise<void> {
  await run(op.remove, { id: task.id }, "golden", telemetry);
}

/** A step's tick: done, or open again; no toast. */
export async function toggleStepDone(step: Task, telemetry: Telemetry): Promise<void> {
  await run(step.status === "done" ? op.reopen : op.complete, { id: step.id }, "goldenSteps", telemetry);
}

/** Deletes a step (with any steps of its own) at once; no toast, no undo. */
export async function deleteStep(step: Task, telemetry: Telemetry): Promise<void> {
  await run(op.remove, { id: step.id }, "goldenSteps", telemetry);
}

/** A task from typed text in the case; none for a blank text. */
export async function addTaskFromText(text: string, caseId: string, telemetry: Telemetry): Promise<Task | null> {
  const title = text.trim();
  if (title === "") return null;
  return run(op.add, { task: makeTask(title, caseId) }, "golden", telemetry);
}

/** A step (subtask) last under `parent`; no toast. */
export async function addStep(parent: Task, telemetry: Telemetry, title: string = DEFAULT_STEP_TITLE): Promise<Task> {
  return (await run(op.addStep, { parent, title }, "golden", telemetry))!;
}

/** Planned at the next half hour from now (its length kept, or 30 minutes); Undo puts the old plan back. */
export async function addToMyDay(task: Task, telemetry: Telemetry): Promise<void> {
  await run(op.planToday, { id: task.id }, "golden", telemetry);
}

/** The mark 0 to 3 (with marks following priority, the mark's urgency and importance too). */
export async function setMark(task: Task, value: number, telemetry: Telemetry): Promise<void> {
  await run(op.setMark, { id: task.id, flag: value }, "golden", telemetry);
}

/** Keeps an AI suggestion. */
export async function keepSuggestion(task: Task, telemetry: Telemetry): Promise<void> {
  await run(op.keep, { id: task.id }, "golden", telemetry);
}
