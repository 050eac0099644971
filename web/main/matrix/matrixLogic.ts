// The Eisenhower matrix's rules, pure: which quadrant a task's scores put it in, the scores a drop
// into a quadrant gives, and the cards of a case (movable: open top-level tasks; faded: snoozed).
import type { Task } from "../data/records";

export type QuadrantId = "do-now" | "schedule" | "defer-outsource" | "drop";

export interface Quadrant {
  id: QuadrantId;
  label: string;
  /** The scores a task dropped here gets. */
  urgency: number;
  importance: number;
}

/** A score at or above this counts as urgent or important. */
export const MATRIX_THRESHOLD = 50;

/** The quadrants in display order. */
export const QUADRANTS: readonly Quadrant[] = [
  { id: "do-now", label: "Do-now", urgency: 85, importance: 85 },
  { id: "schedule", label: "Schedule", urgency: 25, importance: 85 },
  { id: "defer-outsource", label: "Defer-Outsource", urgency: 85, importance: 25 },
  { id: "drop", label: "Drop", urgency: 15, importance: 15 },
];

/** The quadrant of a task's urgency and importance (0..100). */
export function quadrantOf(task: Pick<Task, "urgency" | "importance">): QuadrantId {
  const urgent = task.urgency >= MATRIX_THRESHOLD;
  const important = task.importance >= MATRIX_THRESHOLD;
  if (urgent && important) return "do-now";
  if (important) return "schedule";
  if (urgent) return "defer-outsource";
  return "drop";
}

/** The scores a drop into quadrant `id` writes. */
export function quadrantScores(id: QuadrantId): { urgency: number; importance: number } {
  const quadrant = QUADRANTS.find((q) => q.id === id) as Quadrant;
  return { urgency: quadrant.urgency, importance: quadrant.importance };
}

/** The case's cards in store order: open tasks that are neither headings nor subtasks move; snoozed ones show faded. */
export function matrixCards(tasks: readonly Task[], caseId: string): { movable: Task[]; faded: Task[] } {
  const movable: Task[] = [];
  const faded: Task[] = [];
  for (const task of tasks) {
    if (task.caseId !== caseId) continue;
    if (task.status === "open" && task.kind !== "heading" && !task.parentId) movable.push(task);
    else if (task.status === "snoozed") faded.push(task);
  }
  return { movable, faded };
}
