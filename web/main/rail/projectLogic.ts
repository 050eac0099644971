// The project sheet's rules apart from the page: its state tag, its date and time tags, its steps
// and what a typed next step stores.
import { readDue } from "../data/dueTime";
import type { ProjectData, Task } from "../data/records";
import { readTime } from "../dates/days";
import { dateFormat } from "../dates/format";
import { cutText } from "../../shared/cutText";

export const NEXT_STEP_MAX = 280;

/** A project's steps: its subtasks that are not archived, in the order the store holds them. */
export function projectSteps(tasks: readonly Task[], projectId: string): Task[] {
  return tasks.filter((t) => t.parentId === projectId && t.status !== "archived");
}

/** "Done" for a done task; "In progress" when a step is done; else "Open". */
export function projectState(task: Pick<Task, "status">, steps: readonly Pick<Task, "status">[]): "Done" | "In progress" | "Open" {
  if (task.status === "done") return "Done";
  return steps.some((s) => s.status === "done") ? "In progress" : "Open";
}

/** "Due " and the date (short weekday, day, short month), or the stored text when it is not a time. */
export function dueTag(dueAt: string, locale?: string): string {
  const due = readDue(dueAt);
  return `Due ${due ? dateFormat({ weekday: "short", day: "numeric", month: "short" }, locale).format(due) : dueAt}`;
}

/** The planned start as local two-digit hours and minutes, or null when it is not a time. */
export function plannedTag(plannedAt: string, locale?: string): string | null {
  const at = readTime(plannedAt);
  return at ? dateFormat({ hour: "2-digit", minute: "2-digit" }, locale).format(at) : null;
}

/**
 * What leaving the next-step field stores: the trimmed text cut to 280 characters when it differs
 * from the current step ("" when none); an empty text removes the project data. Null: no change.
 */
export function nextStepChange(typed: string, current: ProjectData | undefined): { projectData: ProjectData | undefined } | null {
  const text = cutText(typed.trim(), NEXT_STEP_MAX);
  if (text === (current?.nextStep ?? "")) return null;
  return { projectData: text === "" ? undefined : { nextStep: text } };
}
