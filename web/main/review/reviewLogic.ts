// The review pages' rules, pure: which tasks each page lists and in what order, the label of the
// group a task falls in (by whole calendar days from now), grouping a list into runs, and the
// Completed page's spark of the last seven days.
import type { Case, Task } from "../data/records";
import { addDays, readTime, startOfDay } from "../dates/days";
import { dateFormat } from "../dates/format";
import { wholeDaysBetween } from "../dates/times";

export interface Group<T> {
  label: string;
  items: T[];
}

/**
 * Groups an ordered list by label. An item joins the last group when the labels match, else an
 * earlier group with its label, else opens a new group at the end: groups keep the order in which
 * their labels first appear, and every label has one group.
 */
export function groupRuns<T>(items: readonly T[], labelOf: (item: T) => string): Group<T>[] {
  const groups: Group<T>[] = [];
  const byLabel = new Map<string, Group<T>>();
  for (const item of items) {
    const label = labelOf(item);
    let group = byLabel.get(label);
    if (!group) {
      group = { label, items: [] };
      byLabel.set(label, group);
      groups.push(group);
    }
    group.items.push(item);
  }
  return groups;
}

const byText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

/** When a snoozed task comes back: its check-in, else its reminder, else none. */
export const wakeTime = (task: Pick<Task, "checkinAt" | "remindAt">): string | null => task.checkinAt ?? task.remindAt ?? null;

/** Snoozed tasks of every case and kind, soonest back first; those without a time last. */
export function snoozedList(tasks: readonly Task[]): Task[] {
  return tasks.filter((t) => t.status === "snoozed").sort((a, b) => byText(wakeTime(a) ?? "9999", wakeTime(b) ?? "9999"));
}

/**
 * The Snoozed page's group of a task at `now`. A task back later today is not due back yet: a
 * three-hour snooze under "Due back now" would read as if it were already back.
 */
export function snoozedLabel(task: Task, now: Date): string {
  const at = readTime(wakeTime(task));
  if (!at) return "No date";
  const d = wholeDaysBetween(at, now);
  if (d <= 0) return at > now ? "Later today" : "Due back now";
  if (d === 1) return "Tomorrow";
  if (d <= 6) return "This week";
  if (d <= 29) return "This month";
  return "Later";
}

/**
 * The next moment at which a snoozed list's labels change after `now` (ms): the first wake time
 * still ahead today ("Later today" becomes "Due back now"), else the next local midnight.
 */
export function snoozedRegroupAt(list: readonly Task[], now: Date): number {
  let at = nextMidnight(now);
  for (const task of list) {
    const wake = readTime(wakeTime(task))?.getTime();
    if (wake !== undefined && wake > now.getTime() && wake < at) at = wake;
  }
  return at;
}

/** The next local midnight after `now` (ms), when every label counted in days may change. */
export const nextMidnight = (now: Date): number => addDays(startOfDay(now), 1).getTime();

/** When a snoozed task comes back, in the user's locale; "no date set" without a readable time. */
export function wakeText(task: Task, locale?: string): string {
  const at = readTime(wakeTime(task));
  if (!at) return "no date set";
  return dateFormat({ weekday: "short", day: "numeric", month: "short", hour: "numeric", minute: "2-digit" }, locale).format(at);
}

/** Done and archived tasks of every case, last changed first. */
export function completedList(tasks: readonly Task[]): Task[] {
  return tasks.filter((t) => t.status === "done" || t.status === "archived").sort((a, b) => byText(b.updatedAt, a.updatedAt));
}

/** The Completed page's group of a task finished at its `updatedAt`, seen at `now`. */
export function completedLabel(task: Task, now: Date, locale?: string): string {
  const at = readTime(task.updatedAt);
  if (!at) return "Today";
  const d = wholeDaysBetween(at, now);
  if (d >= 0) return "Today";
  if (d === -1) return "Yesterday";
  if (d >= -6) return "Earlier this week";
  if (d >= -13) return "Last week";
  return dateFormat({ month: "long", year: "numeric" }, locale).format(at);
}

export const SPARK_DAYS = 7;
const WEEKDAY_LETTERS = ["S", "M", "T", "W", "T", "F", "S"];

export interface Spark {
  /** Tasks finished per day, oldest first; the last is today. */
  counts: number[];
  /** The weekday letter of each column's day. */
  letters: string[];
  total: number;
  /** The largest count, at least 1 (the bars' full height). */
  peak: number;
}

/** The last seven days' completions, by the calendar day of each task's `updatedAt`. */
export function completedSpark(tasks: readonly Task[], now: Date): Spark {
  const counts = new Array<number>(SPARK_DAYS).fill(0);
  for (const task of tasks) {
    const at = readTime(task.updatedAt);
    if (!at) continue;
    const i = wholeDaysBetween(at, now) + SPARK_DAYS - 1;
    if (i >= 0 && i < SPARK_DAYS) counts[i] += 1;
  }
  const today = startOfDay(now);
  const letters = counts.map((_, i) => WEEKDAY_LETTERS[addDays(today, i - (SPARK_DAYS - 1)).getDay()]);
  const total = counts.reduce((sum, n) => sum + n, 0);
  return { counts, letters, total, peak: Math.max(1, ...counts) };
}

/** A spark bar's height in percent: its share of the peak, at least 3 so an empty day still shows. */
export const sparkBarPercent = (count: number, peak: number): number => Math.max(3, (count / peak) * 100);

/** Open AI suggestions of every case, newest first. */
export function recentList(tasks: readonly Task[]): Task[] {
  return tasks.filter((t) => t.aiNew && t.status === "open").sort((a, b) => byText(b.createdAt, a.createdAt));
}

/** The Recently added page's group of a task: its case's name, or "—" for a case the store does not hold. */
export function recentLabel(task: Task, cases: readonly Case[]): string {
  return cases.find((c) => c.id === task.caseId)?.name ?? "—";
}

/** How many cases a list of tasks spans. */
export const caseCount = (tasks: readonly Task[]): number => new Set(tasks.map((t) => t.caseId)).size;
