// The calendar's date texts in the user's locale: the title of the month or week in view and the
// short label of a day ("14 Mon").
import { startOfWeek } from "../dates/days";
import { dateFormat } from "../dates/format";
import type { CalendarViewMode } from "./calendarStore";

/** The day number, a space and the short weekday name. */
export function shortDayLabel(day: Date, locale?: string): string {
  return `${day.getDate()} ${dateFormat({ weekday: "short" }, locale).format(day)}`;
}

/** The month's long name and year, or "Week of " and the short label of the week's Monday. */
export function calendarTitle(mode: CalendarViewMode, anchor: Date, locale?: string): string {
  if (mode === "month") return dateFormat({ month: "long", year: "numeric" }, locale).format(anchor);
  return `Week of ${shortDayLabel(startOfWeek(anchor), locale)}`;
}
