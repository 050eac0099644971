// Calendar days in the user's time zone, shared by every view that shows days (the day picker,
// the day planner, the calendar). A day is held as its local midnight; stepping moves calendar
// fields (never ±86,400,000 ms), so a day stays a midnight across daylight-saving changes.
//
// Weeks start on Monday.

/** A local midnight. */
export type Day = Date;

/** The local midnight of the day `at` falls on. */
export function startOfDay(at: Date): Date {
  return new Date(at.getFullYear(), at.getMonth(), at.getDate());
}

/** The local midnight `n` calendar days after (or before, for negative `n`) the day of `day`. */
export function addDays(day: Date, n: number): Date {
  return new Date(day.getFullYear(), day.getMonth(), day.getDate() + n);
}

/** Whether two moments fall on the same local calendar day. */
export function sameDay(a: Date, b: Date): boolean {
  return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();
}

/** The local midnight of the Monday on or before `day`. */
export function startOfWeek(day: Date): Date {
  return addDays(day, -((day.getDay() + 6) % 7));
}

/** The 42 days (6 weeks) shown for the month of `month`, from the Monday on or before its first. */
export function monthGrid(month: Date): Date[] {
  const first = startOfWeek(new Date(month.getFullYear(), month.getMonth(), 1));
  return Array.from({ length: 42 }, (_, i) => addDays(first, i));
}

/** The same day number `n` months on, clamped to that month's last day, at local midnight. */
export function addMonths(day: Date, n: number): Date {
  const target = new Date(day.getFullYear(), day.getMonth() + n, 1);
  const lastDay = new Date(target.getFullYear(), target.getMonth() + 1, 0).getDate();
  return new Date(target.getFullYear(), target.getMonth(), Math.min(day.getDate(), lastDay));
}

const pad = (n: number, width = 2) => String(n).padStart(width, "0");

/** "YYYY-MM-DD" of the local day of `at`: the value form of `<input type=date>`, and a set key. */
export function dayKey(at: Date): string {
  return `${pad(at.getFullYear(), 4)}-${pad(at.getMonth() + 1)}-${pad(at.getDate())}`;
}

/**
 * The local midnight of a "YYYY-MM-DD" text (an `<input type=date>` value), read by its fields:
 * `new Date("YYYY-MM-DD")` would read it as UTC and land on the day before west of UTC. Answers
 * null for anything else, including dates that do not exist (30 February).
 */
export function dayFromKey(text: string): Date | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!match) return null;
  const [year, month, date] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const day = new Date(year, month - 1, date);
  day.setFullYear(year); // years 0..99 would otherwise mean 1900..1999
  if (day.getFullYear() !== year || day.getMonth() !== month - 1 || day.getDate() !== date) return null;
  return day;
}

/** The moment `minutes` after the local midnight of `day`, wall-clock (09:00 stays 09:00 across DST). */
export function atMinutes(day: Date, minutes: number): Date {
  return new Date(day.getFullYear(), day.getMonth(), day.getDate(), 0, minutes);
}

/** An ISO time text read as a moment, or null when it does not parse. */
export function readTime(text: string | undefined | null): Date | null {
  if (!text) return null;
  const at = new Date(text);
  return Number.isFinite(at.getTime()) ? at : null;
}

/** 09:00 local time on the calendar day after `now`. */
export function tomorrowMorning(now: Date): Date {
  return new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1, 9, 0);
}
