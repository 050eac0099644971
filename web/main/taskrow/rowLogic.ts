// The rules of a task row and the task settings dialog that do not need the page: the marks a
// row shows, when a typed text is written, the suggestion's drain line, and the date field's value.
import { marksForScore, taskScore } from "../brief/ranking";
import { readDue } from "../data/dueTime";
import type { Task } from "../data/records";
import { atMinutes, dayFromKey, dayKey, type Day } from "../dates/days";
import { dateFormat } from "../dates/format";

/** How long a new suggestion's drain line runs. */
export const SUGGESTION_DRAIN_MS = 30_000;
/** How long a completing row shows its tick before the task is stored done. */
export const COMPLETE_DELAY_MS = 700;
/** Due dates chosen as a day are stored at this local time. */
export const DUE_MINUTES = 9 * 60;

export const NOTES_PLACEHOLDER = "Add a note…";

/** The exclamation marks of flag level `n` ("" for 0). */
export function markText(n: number): string {
  return "!".repeat(Math.max(0, Math.min(3, Math.trunc(n))));
}

/** The mark a row shows: the flag, or the score's marks when marks follow priority. */
export function shownMark(task: Pick<Task, "flag" | "urgency" | "importance" | "dueAt">, marksFollowPriority: boolean, now: Date): number {
  return marksFollowPriority ? marksForScore(taskScore(task, now)) : task.flag;
}

/** The title to store for a typed text: trimmed; null when it is empty or unchanged. */
export function titleToStore(typed: string, current: string): string | null {
  const text = typed.trim();
  return text === "" || text === current ? null : text;
}

/**
 * The notes change for a typed text: trimmed; null when that equals the current notes ("" when
 * none), else the text, or no notes when it is empty (spaces alone clear the notes).
 */
export function notesToStore(typed: string, current: string | undefined): { notes: string | undefined } | null {
  const text = typed.trim();
  if (text === (current ?? "")) return null;
  return { notes: text === "" ? undefined : text };
}

/** Time left on the drain line of a suggestion made at `createdAt`: 0..30 s; the full 30 s for an unreadable time. */
export function drainRemaining(createdAt: string, now: number): number {
  const made = Date.parse(createdAt);
  if (!Number.isFinite(made)) return SUGGESTION_DRAIN_MS;
  return Math.min(SUGGESTION_DRAIN_MS, Math.max(0, made + SUGGESTION_DRAIN_MS - now));
}

/** " · due <date>" in the locale's default date form, or "" without a readable due time. */
export function dueSuffix(dueAt: string | undefined, locale?: string): string {
  const due = readDue(dueAt);
  return due ? ` · due ${dateFormat({}, locale).format(due)}` : "";
}

/** The date field's value for a due time: its local calendar day, "" when none. */
export function dueFieldValue(dueAt: string | undefined): string {
  const due = readDue(dueAt);
  return due ? dayKey(due) : "";
}

/** The due time for a date field's value: that day at 09:00 local; undefined for an empty or unreadable value. */
export function dueAtFromField(value: string): string | undefined {
  const day = dayFromKey(value);
  return day ? dueAtOfDay(day) : undefined;
}

/** The due time of a day chosen as a day: 09:00 local on it. */
export const dueAtOfDay = (day: Day): string => atMinutes(day, DUE_MINUTES).toISOString();

/** How many years from this one a typed due date may lie; one further away is a slip of the keys. */
export const DUE_YEAR_SPAN = 100;

/**
 * What a due date typed as "YYYY-MM-DD" (month and day may have one digit) stores: undefined when
 * the field is empty (no due date), the day at 09:00 local for a real day within DUE_YEAR_SPAN
 * years of `now`, else null: refused, nothing is stored.
 */
export function typedDueAt(text: string, now: Date): string | undefined | null {
  const typed = text.trim();
  if (typed === "") return undefined;
  const parts = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(typed);
  const day = parts && dayFromKey(`${parts[1]}-${parts[2].padStart(2, "0")}-${parts[3].padStart(2, "0")}`);
  if (!day || Math.abs(day.getFullYear() - now.getFullYear()) > DUE_YEAR_SPAN) return null;
  return dueAtOfDay(day);
}
