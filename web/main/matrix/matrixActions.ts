// Rescoring a task by dropping its card into a quadrant of the matrix.
import { useStore } from "../data/store";
import { updateTask } from "../tasks/taskOps";
import { matrixCards, quadrantOf, quadrantScores, type QuadrantId } from "./matrixLogic";

/**
 * Gives task `id` the fixed scores of quadrant `to`. Only a movable card of case `caseId` moves:
 * a drop carries outside text, so an id of another case's task, a heading, a subtask or no task at
 * all changes nothing; so does a drop into the quadrant the task is already in. A failed save is
 * logged to the console.
 */
export async function moveToQuadrant(caseId: string, id: string, to: QuadrantId): Promise<void> {
  const task = matrixCards(useStore.getState().tasks, caseId).movable.find((t) => t.id === id);
  if (!task || quadrantOf(task) === to) return;
  try {
    await updateTask(id, quadrantScores(to));
  } catch (error) {
    console.error("matrix: could not save the task", error);
  }
}
