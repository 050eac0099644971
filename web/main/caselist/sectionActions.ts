// The section menu's actions with their toasts and undos, shared by the classic task list and the
// golden shell's list.
import type { Task } from "../data/records";
import { useStore } from "../data/store";
import { completeSection, deleteSection, moveSection, setStatusAll, sortSection, undoDeleteSection } from "../tasks/caseOps";
import { taskCount } from "./listLogic";

const toast = (text: string, undo?: () => void) => useStore.getState().showToast(text, undo);

/** Moves a section to the top or the bottom of its case, or says it is there already. */
export async function moveSectionToEnd(heading: Task, end: "top" | "bottom"): Promise<void> {
  if (!(await moveSection(heading.caseId, heading.id, end))) toast(end === "top" ? "Already at the top." : "Already at the bottom.");
}

/** Ranks a section's tasks by score. */
export async function sortSectionByPriority(heading: Task): Promise<void> {
  const changed = await sortSection(heading.caseId, heading.id);
  toast(changed > 0 ? `Sorted “${heading.title}”` : "Already in that order.");
}

/** Marks a section's open tasks done, with an undo that opens them again. */
export async function completeSectionWithUndo(heading: Task): Promise<void> {
  const done = await completeSection(heading.caseId, heading.id);
  if (done.length === 0) {
    toast("Nothing open in there.");
    return;
  }
  toast(`Completed ${done.length} in “${heading.title}”`, () => void setStatusAll(done, "open"));
}

/** Deletes a section, keeping its tasks or with them, with an undo that brings everything back. */
export async function deleteSectionWithUndo(heading: Task, withTasks: boolean): Promise<void> {
  const result = await deleteSection(heading, withTasks);
  if (!result) return;
  const undo = () => void undoDeleteSection(result);
  if (result.keptTasks) toast(`Section removed — ${taskCount(result.taskCount)} kept`, undo);
  else toast(`Deleted “${heading.title}” and ${taskCount(result.taskCount)}`, undo);
}
