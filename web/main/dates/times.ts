// Times of day on local calendar days: the minutes of the day a moment shows, the moment a number of
// minutes after a day's midnight, whole calendar days between two moments, the next half hour and
// the "HH:MM" text. Shared by the day planner, the calendar and the review pages.
//
// Every moment is built from calendar fields (`new Date(y, m, d, 0, minutes)`), never by adding
// milliseconds, so a wall-clock time stays that time on a day whose clock changes (a drop at 10:00
// on a daylight-saving day is 10:00).
import { atMinutes, readTime, startOfDay, type Day } from "./days";
import { dateFormat } from "./format";

/** The minutes of a whole day; the day grids run from 0 to this. */
export const MINUTES_PER_DAY = 1440;

const DAY_MS = 86_400_000;

/** The minutes since the local midnight that the clock shows at `at`: hours × 60 + minutes (seconds ignored). */
export function minutesOfDay(at: Date): number {
  return at.getHours() * 60 + at.getMinutes();
}

/** The moment `minutes` after the local midnight of `day`, as ISO UTC text (the form tasks store). */
export function timeOnDay(day: Day, minutes: number): string {
  return atMinutes(day, minutes).toISOString();
}

/** The same clock time `n` calendar days later (earlier for negative `n`), across clock changes. */
export function sameTimeDaysLater(at: Date, n: number): Date {
  return new Date(at.getFullYear(), at.getMonth(), at.getDate() + n, at.getHours(), at.getMinutes(), at.getSeconds(), at.getMilliseconds());
}

/**
 * The calendar-day difference a − b: the local midnights of both, subtracted and rounded to whole
 * days (a 23- or 25-hour day still counts as one). Positive when `a` falls on a later day.
 */
export function wholeDaysBetween(a: Date, b: Date): number {
  return Math.round((startOfDay(a).getTime() - startOfDay(b).getTime()) / DAY_MS);
}

/**
 * The next half-hour mark after `at`, seconds dropped: half past the same hour when the minutes are
 * under 30, else the next full hour (10:31 gives 11:00, 10:10 gives 10:30, 23:40 gives 00:00 of
 * the next day).
 */
export function nextHalfHour(at: Date): Date {
  const [y, m, d, h] = [at.getFullYear(), at.getMonth(), at.getDate(), at.getHours()];
  return at.getMinutes() >= 30 ? new Date(y, m, d, h + 1, 0) : new Date(y, m, d, h, 30);
}

const pad2 = (n: number) => String(n).padStart(2, "0");

/** "HH:MM" of a number of minutes after midnight (0..1440; 1440 reads "24:00"). */
export function hhmmOfMinutes(minutes: number): string {
  const whole = Math.round(minutes);
  return `${pad2(Math.floor(whole / 60))}:${pad2(whole % 60)}`;
}

/** "HH:MM" of the local clock time at `at`. */
export function hhmm(at: Date): string {
  return hhmmOfMinutes(minutesOfDay(at));
}

/** The local clock time of an ISO text in the user's locale (numeric hour, two-digit minutes); empty when it does not parse. */
export function clockText(text: string | undefined | null, locale?: string): string {
  const at = readTime(text);
  return at ? dateFormat({ hour: "numeric", minute: "2-digit" }, locale).format(at) : "";
}
