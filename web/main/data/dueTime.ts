// Reading a task's due time: the one reader every view uses. Tasks made here store canonical UTC
// texts, but an AI reply or a synced row may give a bare date ("2025-03-01"), which is kept as
// given; `Date.parse` would read that as UTC midnight, a day early west of UTC. A date-only due time
// means that local day, at the hour a due date chosen as a date always means (09:00 local).

/** The hour of the local day a date-only due time stands for. */
export const DUE_DATE_HOUR = 9;

const DATE_ONLY = /^(\d{4})-(\d{2})-(\d{2})$/;
const DATE_TIME = /^(\d{4})-(\d{2})-(\d{2})[Tt]\d{2}:\d{2}(?::\d{2}(?:\.\d{1,9})?)?(?:[Zz]|[+-]\d{2}:?\d{2})?$/;

/** Whether year, month and day name a real calendar day. */
function isCalendarDay(year: number, month: number, day: number): boolean {
  const d = new Date(Date.UTC(year, month - 1, day));
  return d.getUTCFullYear() === year && d.getUTCMonth() === month - 1 && d.getUTCDate() === day;
}

/** Whether `text` is an ISO 8601 date or date-time that names a real instant or day. */
export function isIsoDateText(text: string): boolean {
  const m = DATE_ONLY.exec(text) ?? DATE_TIME.exec(text);
  if (!m || !isCalendarDay(Number(m[1]), Number(m[2]), Number(m[3]))) return false;
  return Number.isFinite(readDueTime(text));
}

/**
 * The instant (ms since the epoch) a stored due time stands for: a date-only text is that local
 * day at 09:00; every other text as `Date.parse` reads it. NaN when unreadable.
 */
export function readDueTime(text: string): number {
  // Only a text of ten characters can be a bare date: the stored date-times skip the pattern, which
  // the launch's first brief (interpreted) would run for every dated task.
  const m = text.length === 10 ? DATE_ONLY.exec(text) : null;
  if (m) {
    const [year, month, day] = [Number(m[1]), Number(m[2]), Number(m[3])];
    if (!isCalendarDay(year, month, day)) return NaN;
    return new Date(year, month - 1, day, DUE_DATE_HOUR).getTime();
  }
  return Date.parse(text);
}

/** A stored due time as a moment (as `readDueTime` reads it); null when absent or unreadable. */
export function readDue(text: string | undefined | null): Date | null {
  if (!text) return null;
  const at = readDueTime(text);
  return Number.isFinite(at) ? new Date(at) : null;
}
