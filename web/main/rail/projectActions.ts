// What the project sheet changes: the next step, the notes and the steps (subtasks). Every change
// goes through the store first, then the save.
import type { Task } from "../data/records";
import { useStore } from "../data/store";
import { addTask, makeSubtask, updateTask } from "../tasks/taskOps";
import { notesToStore, titleToStore } from "../taskrow/rowLogic";
import { deleteTask } from "../taskrow/taskActions";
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

export async function renameStep(id: string, typed: string): Promise<void> {
  const step = stored(id);
  const title = step && titleToStore(typed, step.title);
  if (title) await updateTask(id, { title });
}

/** A new step with the typed title (nothing for blank text). */
export async function addStep(project: Task, typed: string): Promise<void> {
  const title = typed.trim();
  if (title !== "") await addTask(makeSubtask(project, title));
}

export async function deleteStep(id: string): Promise<void> {
  await deleteTask(id);
  useStore.getState().showToast("Step deleted");
}
