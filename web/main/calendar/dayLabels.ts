// The texts and marks of the day picker: the day's name relative to today, the month title, the
// full date of a grid day, and the days that hold planned work.
import type { Task } from "../data/records";
import { addDays, dayKey, readTime, sameDay, type Day } from "../dates/days";
import { dateFormat } from "../dates/format";

/** "Today", "Tomorrow" or "Yesterday", else a short date with the year only when it is not today's. */
export function dayLabel(day: Day, today: Day, locale?: string): string {
  if (sameDay(day, today)) return "Today";
  if (sameDay(day, addDays(today, 1))) return "Tomorrow";
  if (sameDay(day, addDays(today, -1))) return "Yesterday";
  const options: Intl.DateTimeFormatOptions = { weekday: "short", day: "numeric", month: "short" };
  if (day.getFullYear() !== today.getFullYear()) options.year = "numeric";
  return dateFormat(options, locale).format(day);
}

/** The grid's head: long month and numeric year. */
export function monthTitle(month: Day, locale?: string): string {
  return dateFormat({ month: "long", year: "numeric" }, locale).format(month);
}

/** A grid day's accessible name: long weekday, day, long month, numeric year. */
export function fullDateLabel(day: Day, locale?: string): string {
  return dateFormat({ weekday: "long", day: "numeric", month: "long", year: "numeric" }, locale).format(day);
}

/** The local days (as `dayKey`s) of the readable `plannedAt` of every task that is not archived. */
export function plannedDayKeys(tasks: readonly Pick<Task, "status" | "plannedAt">[]): Set<string> {
  const keys = new Set<string>();
  for (const task of tasks) {
    if (task.status === "archived") continue;
    const at = readTime(task.plannedAt);
    if (at) keys.add(dayKey(at));
  }
  return keys;
}
