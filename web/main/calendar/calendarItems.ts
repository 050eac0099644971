// What the calendar draws, pure: tasks and events turned into calendar items under the filters,
// the items of one local day, where a timed item sits in a day's hour column, how many fit in a
// month cell, and the classes an item is drawn with.
import { readDue } from "../data/dueTime";
import type { CalendarEvent, Task } from "../data/records";
import { addDays, readTime, startOfDay, type Day } from "../dates/days";
import { MINUTES_PER_DAY, minutesOfDay } from "../dates/times";
import type { CalendarFilters } from "./calendarFilters";

export type CalendarItemKind = "event" | "task-planned" | "task-due";

/** One thing on the calendar, built from an event or a task; never stored. */
export interface CalendarItem {
  /** "event:" + the event's id, or "task:" + the task's id. */
  id: string;
  kind: CalendarItemKind;
  title: string;
  startsAt: string;
  endsAt: string;
  allDay: boolean;
  done: boolean;
  caseId?: string;
  eventId?: string;
  feedId?: string;
  colour?: string;
  taskId?: string;
  flag?: number;
}

/** Whose items the calendar shows: every case (null) or one case's. */
export type CalendarScope = string | null;

/** A task planned for this many minutes or fewer (or not at all) is drawn this long. */
const DEFAULT_PLANNED_MINS = 30;
const MINUTE_MS = 60_000;

/** Events of origin "external" come from a subscribed feed; the user's own are "local". */
export const isFeedEvent = (event: Pick<CalendarEvent, "origin">): boolean => event.origin === "external";

const passesCaseFilter = (caseId: string | undefined, filters: CalendarFilters): boolean =>
  filters.caseIds === null || (caseId !== undefined && filters.caseIds.includes(caseId));

/**
 * A task's calendar item: a timed block from `plannedAt` for `plannedMins` (30 when not positive;
 * the raw length, not rounded to quarter hours), else an all-day item on the local day of
 * `dueAt`. A time that does not parse, or neither field, gives none.
 */
export function taskCalendarItem(task: Task, done: boolean): CalendarItem | null {
  const base = { id: `task:${task.id}`, title: task.title, done, caseId: task.caseId, taskId: task.id, flag: task.flag };
  if (task.plannedAt) {
    const start = readTime(task.plannedAt);
    if (!start) return null;
    const mins = typeof task.plannedMins === "number" && task.plannedMins > 0 ? task.plannedMins : DEFAULT_PLANNED_MINS;
    const end = new Date(start.getTime() + mins * MINUTE_MS);
    return { ...base, kind: "task-planned", startsAt: start.toISOString(), endsAt: end.toISOString(), allDay: false };
  }
  const due = readDue(task.dueAt);
  if (!due) return null;
  const day = startOfDay(due);
  return { ...base, kind: "task-due", startsAt: day.toISOString(), endsAt: addDays(day, 1).toISOString(), allDay: true };
}

function eventItem(event: CalendarEvent): CalendarItem {
  return {
    id: `event:${event.id}`,
    kind: "event",
    title: event.title,
    startsAt: event.startsAt,
    endsAt: event.endsAt,
    allDay: event.allDay,
    done: false,
    caseId: event.caseId,
    eventId: event.id,
    feedId: event.feedId,
    colour: event.colour,
  };
}

/**
 * The items of a scope under the filters: events first, then tasks, each in store order. Deleted
 * and cancelled events never show; feed events follow "Subscribed" and, in the all-cases scope,
 * skip the case filter. Deleted and archived tasks never show; the others follow "Tasks", "Done"
 * and "Flagged only", and the scope or the case filter.
 */
export function calendarItems(tasks: readonly Task[], events: readonly CalendarEvent[], scope: CalendarScope, filters: CalendarFilters): CalendarItem[] {
  const items: CalendarItem[] = [];
  for (const event of events) {
    if (event.deletedAt || event.status === "cancelled") continue;
    const feed = isFeedEvent(event);
    if (feed && !filters.showFeeds) continue;
    if (scope !== null ? event.caseId !== scope : !feed && !passesCaseFilter(event.caseId, filters)) continue;
    items.push(eventItem(event));
  }
  if (!filters.showTasks) return items;
  for (const task of tasks) {
    if (task.deletedAt || task.status === "archived") continue;
    const done = task.status === "done";
    if (done && !filters.showCompleted) continue;
    if (filters.flaggedOnly && !task.flag) continue;
    if (scope !== null ? task.caseId !== scope : !passesCaseFilter(task.caseId, filters)) continue;
    const item = taskCalendarItem(task, done);
    if (item) items.push(item);
  }
  return items;
}

/** An item with its times read once (NaN where they do not parse), for drawing many days. */
export interface TimedItem {
  item: CalendarItem;
  start: number;
  end: number;
}

/** Reads every item's times once; the day lookups below then compare numbers only. */
export const readItemTimes = (items: readonly CalendarItem[]): TimedItem[] =>
  items.map((item) => ({ item, start: readTime(item.startsAt)?.getTime() ?? NaN, end: readTime(item.endsAt)?.getTime() ?? NaN }));

const byAllDayThenStart = (a: CalendarItem, b: CalendarItem) =>
  Number(b.allDay) - Number(a.allDay) || (a.startsAt < b.startsAt ? -1 : a.startsAt > b.startsAt ? 1 : 0);

/** `itemsOnDay` over items whose times were read with `readItemTimes`. */
export function timedItemsOnDay(timed: readonly TimedItem[], day: Day): CalendarItem[] {
  const from = startOfDay(day).getTime();
  const to = addDays(startOfDay(day), 1).getTime();
  // An unreadable end is NaN, and NaN > from is false: it counts as not touching the day.
  return timed.filter((t) => t.start < to && (t.start >= from || t.end > from)).map((t) => t.item).sort(byAllDayThenStart);
}

/**
 * The items that touch the local day: those starting on it, and those starting before its next
 * midnight that end after its midnight. All-day items first, then by the `startsAt` text.
 */
export const itemsOnDay = (items: readonly CalendarItem[], day: Day): CalendarItem[] => timedItemsOnDay(readItemTimes(items), day);

/**
 * Where a timed item sits in the hour column of `day` at `hourPx` px an hour: clipped to the day,
 * top at the clipped start's minutes, height its minutes up to 24:00. None for all-day items,
 * unreadable times, and items that do not touch the day.
 */
export function itemGeometry(item: CalendarItem, hourPx: number, day: Day): { top: number; height: number } | null {
  if (item.allDay) return null;
  const start = readTime(item.startsAt);
  const end = readTime(item.endsAt);
  if (!start || !end) return null;
  const from = startOfDay(day);
  const to = addDays(from, 1);
  if (start >= to || (end <= from && start < from)) return null;
  const clippedStart = start < from ? from : start;
  const clippedEnd = end > to ? to : end;
  const startMinutes = minutesOfDay(clippedStart);
  // Positions are wall-clock: on a day whose clock changes, an item ends on the row its end time
  // names. Elapsed minutes stand in when the clock ran back over the item.
  const wall = (clippedEnd >= to ? MINUTES_PER_DAY : minutesOfDay(clippedEnd)) - startMinutes;
  const minutes = wall > 0 ? wall : Math.round((clippedEnd.getTime() - clippedStart.getTime()) / MINUTE_MS);
  const perMinute = hourPx / 60;
  return { top: startMinutes * perMinute, height: Math.max(0, Math.min(minutes, MINUTES_PER_DAY - startMinutes)) * perMinute };
}

/**
 * What a month cell of `capacity` rows shows: every item when they fit; otherwise one row fewer,
 * the last row being "+{n} more" for the rest.
 */
export function fitInCell<T>(items: readonly T[], capacity: number): { shown: T[]; more: number } {
  const c = Math.max(0, Math.floor(capacity));
  if (items.length <= c) return { shown: [...items], more: 0 };
  const shown = items.slice(0, Math.max(0, c - 1));
  return { shown, more: items.length - shown.length };
}

/** The colours a feed may name; anything else is drawn in the first. */
const FEED_COLOURS = new Set(["feed-1", "feed-2", "feed-3", "feed-4", "feed-5"]);

/**
 * The classes of an item, in order: the block; its kind (a feed event with its colour class, a
 * local event, a task); done and flagged. A feed's colour comes from the database, so only a known
 * colour token becomes a class.
 */
export function itemClass(item: CalendarItem): string {
  const classes = ["vl-cal-block"];
  if (item.kind === "event") {
    if (item.feedId) classes.push("vl-cal-block-feed", `vl-cal-${item.colour && FEED_COLOURS.has(item.colour) ? item.colour : "feed-1"}`);
    else classes.push("vl-cal-block-event");
  } else {
    classes.push("vl-cal-block-task");
  }
  if (item.done) classes.push("vl-cal-block-done");
  if (item.flag) classes.push("vl-cal-block-flagged");
  return classes.join(" ");
}
