// Planned work on a day: the tasks given a start time (`plannedAt`) and a length (`plannedMins`),
// shared by the day planner, the planner rail and the day picker's dots.
import { normalizePlannedMins } from "../data/codecs";
import { readDue } from "../data/dueTime";
import type { Task } from "../data/records";
import { sameDay, readTime, type Day } from "./days";
import type { TimeSpan } from "./lanes";
import { hhmm } from "./times";

const MINUTE_MS = 60_000;

/**
 * The tasks planned on the local `day`: open or done, not deleted, not headings (subtasks count),
 * with a readable `plannedAt` on that day; by the `plannedAt` text.
 */
export function plannedOnDay<T extends Task>(tasks: readonly T[], day: Day): T[] {
  return tasks
    .filter((t) => {
      if ((t.status !== "open" && t.status !== "done") || t.deletedAt || t.kind === "heading") return false;
      const at = readTime(t.plannedAt);
      return at !== null && sameDay(at, day);
    })
    .sort((a, b) => ((a.plannedAt as string) < (b.plannedAt as string) ? -1 : (a.plannedAt as string) > (b.plannedAt as string) ? 1 : 0));
}

/** A planned task's span: from `plannedAt` for its normalised length (30 minutes when none). */
export function plannedSpan(task: Pick<Task, "plannedAt" | "plannedMins">): TimeSpan | null {
  const at = readTime(task.plannedAt);
  if (!at) return null;
  const start = at.getTime();
  return { start, end: start + normalizePlannedMins(task.plannedMins) * MINUTE_MS };
}

/** The planned time, else the due time, of a task (null without a readable one). */
export function clockTimeOf(task: Pick<Task, "plannedAt" | "dueAt">): Date | null {
  return task.plannedAt ? readTime(task.plannedAt) : readDue(task.dueAt);
}

/** "HH:MM" of the planned time, else the due time; null without either. */
export function timeLabel(task: Pick<Task, "plannedAt" | "dueAt">): string | null {
  const at = clockTimeOf(task);
  return at ? hhmm(at) : null;
}

/** Whether the planned time, else the due time, falls on the local calendar day of `day`. */
export function isOnDay(task: Pick<Task, "plannedAt" | "dueAt">, day: Date): boolean {
  const at = clockTimeOf(task);
  return at !== null && sameDay(at, day);
}
