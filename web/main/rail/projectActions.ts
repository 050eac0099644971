// What the project sheet changes: the next step, the notes and the steps (subtasks). The steps
// go through the shared task operations from the project panel.
import type { Task } from "../data/records";
import { useStore } from "../data/store";
import { updateTask } from "../tasks/taskOps";
import * as op from "../tasks/operations/table";
import { run } from "../tasks/operations/run";
import type { Telemetry } from "../telemetry/telemetry";
import { notesToStore, titleToStore } from "../taskrow/rowLogic";
import { nextStepChange } from "./projectLogic";

const stored = (id: string) => useStore.getState().tasks.find((t) => t.id === id);

export async function storeNextStep(id: string, typed: string): Promise<void> {
  const task = stored(id);
  const change = task && nextStepChange(typed, task.projectData);
  if (change) await updateTask(id, change);
}

export async function storeProjectNotes(id: string, typed: string): Promise<void> {
  const task = stored(id);
  const change = task && notesToStore(typed, task.notes);
  if (change) await updateTask(id, change);
}

export async function renameStep(id: string, typed: string, telemetry: Telemetry): Promise<void> {
  const step = stored(id);
  const title = step && titleToStore(typed, step.title);
  if (title) await run(op.rename, { id, title }, "project", telemetry);
}

/** A new step with the typed title (nothing for blank text). */
export async function addStep(project: Task, typed: string, telemetry: Telemetry): Promise<void> {
  await run(op.addStep, { parent: project, title: typed }, "project", telemetry);
}

export async function deleteStep(id: string, telemetry: Telemetry): Promise<void> {
  await run(op.remove, { id }, "project", telemetry);
}
