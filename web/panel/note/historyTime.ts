// When a History item was made, as the list shows it: the time for today, else the day.

const sameLocalDay = (a: Date, b: Date) =>
  a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();

/**
 * The local time with a two-digit hour and minute for a time on today's local calendar day, else
 * the local date with the day's number and the month's short name; empty when it does not parse.
 */
export function historyTimeText(at: string, now: Date = new Date(), locale?: string): string {
  const when = new Date(at);
  if (Number.isNaN(when.getTime())) return "";
  const options: Intl.DateTimeFormatOptions = sameLocalDay(when, now)
    ? { hour: "2-digit", minute: "2-digit" }
    : { day: "numeric", month: "short" };
  return new Intl.DateTimeFormat(locale, options).format(when);
}
