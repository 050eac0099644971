// What the calendar draws: items under the filters, the items of a day, where a timed item sits
// in a day's column, what fits in a month cell, item classes, stored filters and month steps. The
// date-bearing tables run in Berlin over its clock changes.
import { afterEach, describe, expect, it } from "vitest";
import { makeTask as task } from "../../test/tasks";
import type { CalendarEvent } from "../data/records";
import { addMonths, dayFromKey, dayKey } from "../dates/days";
import { DEFAULT_FILTERS, filtersFromStored, normalizeCalendarFilters, type CalendarFilters } from "./calendarFilters";
import { calendarItems, fitInCell, itemClass, itemGeometry, itemsOnDay, taskCalendarItem, type CalendarItem } from "./calendarItems";
import { calendarTitle, shortDayLabel } from "./calendarTitles";
import { cellCapacity, moreEntryText } from "./MonthGrid";

const savedZone = process.env.TZ;
afterEach(() => {
  process.env.TZ = savedZone;
});

const local = (y: number, m: number, d: number, h = 0, min = 0) => new Date(y, m - 1, d, h, min).toISOString();
const event = (id: string, changes: Partial<CalendarEvent> = {}): CalendarEvent => ({
  id, title: `Event ${id}`, startsAt: "2026-06-15T09:00:00.000Z", endsAt: "2026-06-15T10:00:00.000Z", allDay: false,
  origin: "local", status: "confirmed", reminders: [], createdAt: "2026-06-01T00:00:00.000Z", updatedAt: "2026-06-01T00:00:00.000Z",
  caseId: "tasks", ...changes,
});
const filters = (changes: Partial<CalendarFilters> = {}): CalendarFilters => ({ ...DEFAULT_FILTERS, ...changes });

describe("items under the filters", () => {
  const tasks = [
    task("open", { dueAt: "2026-06-15T07:00:00.000Z" }),
    task("done", { dueAt: "2026-06-15T07:00:00.000Z", status: "done" }),
    task("flagged", { dueAt: "2026-06-15T07:00:00.000Z", flag: 2 }),
    task("work", { dueAt: "2026-06-15T07:00:00.000Z", caseId: "work" }),
    task("snoozed", { plannedAt: "2026-06-15T08:00:00.000Z", status: "snoozed" }),
    task("archived", { dueAt: "2026-06-15T07:00:00.000Z", status: "archived" }),
    task("deleted", { dueAt: "2026-06-15T07:00:00.000Z", deletedAt: "2026-06-02T00:00:00.000Z" }),
    task("undated"),
  ];
  const events = [
    event("mine"),
    event("theirs", { caseId: "work" }),
    event("loose", { caseId: undefined }),
    event("feed", { origin: "external", feedId: "f1", caseId: undefined }),
    event("feed-of-work", { origin: "external", feedId: "f1", caseId: "work" }),
    event("cancelled", { status: "cancelled" }),
    event("gone", { deletedAt: "2026-06-02T00:00:00.000Z" }),
  ];

  it.each([
    ["all cases, defaults", null, filters(), ["mine", "theirs", "loose", "feed", "feed-of-work", "open", "done", "flagged", "work", "snoozed"]],
    ["one case: its events (feeds too) and tasks", "tasks", filters(), ["mine", "open", "done", "flagged", "snoozed"]],
    ["another case", "work", filters(), ["theirs", "feed-of-work", "work"]],
    ["no subscribed events", null, filters({ showFeeds: false, showTasks: false }), ["mine", "theirs", "loose"]],
    ["no done tasks", "tasks", filters({ showCompleted: false }), ["mine", "open", "flagged", "snoozed"]],
    ["flagged only: events stay", "tasks", filters({ flaggedOnly: true }), ["mine", "flagged"]],
    ["All cases off and no case chosen: subscribed events only", null, filters({ caseIds: [] }), ["feed", "feed-of-work"]],
    ["one case chosen: an item without a case fails the list", null, filters({ caseIds: ["work"] }), ["theirs", "feed", "feed-of-work", "work"]],
  ] as const)("%s", (_, scope, shown, ids) => {
    const items = calendarItems(tasks, events, scope, shown as CalendarFilters);
    expect(items.map((i) => i.id.replace(/^(task|event):/, ""))).toEqual(ids);
  });

  it("marks done tasks and carries an event's feed and colour", () => {
    const items = calendarItems(tasks, events, null, filters());
    expect(items.find((i) => i.id === "task:done")).toMatchObject({ done: true, kind: "task-due", allDay: true, taskId: "done" });
    expect(items.find((i) => i.id === "event:feed")).toMatchObject({ kind: "event", done: false, feedId: "f1", eventId: "feed" });
  });
});

describe.each(["Europe/Berlin", "America/Los_Angeles"])("days in %s", (zone) => {
  it("gives a planned task its raw length (30 when not positive), and a due task its whole local day", () => {
    process.env.TZ = zone;
    const length = (mins: number | undefined) => {
      const item = taskCalendarItem(task("p", { plannedAt: local(2026, 3, 29, 9), plannedMins: mins }), false)!;
      return (Date.parse(item.endsAt) - Date.parse(item.startsAt)) / 60_000;
    };
    expect([length(0), length(20), length(undefined), length(-5), length(1000)]).toEqual([30, 20, 30, 30, 1000]);
    const due = taskCalendarItem(task("d", { dueAt: local(2026, 3, 3, 23, 30) }), false)!;
    expect([due.kind, due.allDay, due.startsAt, due.endsAt]).toEqual(["task-due", true, local(2026, 3, 3), local(2026, 3, 4)]);
    expect(itemsOnDay([due], dayFromKey("2026-03-03")!)).toHaveLength(1);
    expect(itemsOnDay([due], dayFromKey("2026-03-04")!)).toHaveLength(0);
    expect(taskCalendarItem(task("x", { plannedAt: "garbage", dueAt: local(2026, 3, 3) }), false)).toBeNull();
    expect(taskCalendarItem(task("y", { dueAt: "garbage" }), false)).toBeNull();
    expect(taskCalendarItem(task("z"), false)).toBeNull();
  });

  it("draws an event from 22:00 to 02:00 on both days, clipped to each, and a day of a clock change by its wall clock", () => {
    process.env.TZ = zone;
    const late: CalendarItem = { id: "e", kind: "event", title: "Late", startsAt: local(2026, 3, 27, 22), endsAt: local(2026, 3, 28, 2), allDay: false, done: false };
    const first = dayFromKey("2026-03-27")!;
    const second = dayFromKey("2026-03-28")!;
    expect(itemsOnDay([late], first)).toHaveLength(1);
    expect(itemsOnDay([late], second)).toHaveLength(1);
    expect(itemsOnDay([late], dayFromKey("2026-03-29")!)).toHaveLength(0);
    expect(itemGeometry(late, 55, first)).toEqual({ top: 22 * 55, height: 2 * 55 });
    expect(itemGeometry(late, 55, second)).toEqual({ top: 0, height: 2 * 55 });
    expect(itemGeometry(late, 55, dayFromKey("2026-03-29")!)).toBeNull();
    // 01:00 to 04:00 on a clock-change day ends on the 04:00 row, whatever the elapsed hours.
    for (const change of ["2026-03-29", "2026-03-08", "2026-10-25", "2026-11-01"]) {
      const day = dayFromKey(change)!;
      const [y, m, d] = [day.getFullYear(), day.getMonth() + 1, day.getDate()];
      const morning: CalendarItem = { ...late, startsAt: local(y, m, d, 1), endsAt: local(y, m, d, 4) };
      expect(itemGeometry(morning, 60, day)).toEqual({ top: 60, height: 180 });
    }
  });

  it("steps months by the calendar, clamped to the month's end", () => {
    process.env.TZ = zone;
    const step = (key: string, n: number) => dayKey(addMonths(dayFromKey(key)!, n));
    expect([step("2026-01-31", 1), step("2028-01-31", 1), step("2026-03-31", -1), step("2028-03-31", -1)]).toEqual([
      "2026-02-28",
      "2028-02-29",
      "2026-02-28",
      "2028-02-29",
    ]);
  });
});

it("sorts a day's items all-day first, then by start; leaves out items whose start does not parse and ends that do not", () => {
  const day = new Date(2026, 5, 15);
  const base = { kind: "event" as const, title: "", done: false, allDay: false, endsAt: new Date(2026, 5, 15, 23).toISOString() };
  const items: CalendarItem[] = [
    { ...base, id: "b", startsAt: new Date(2026, 5, 15, 14).toISOString() },
    { ...base, id: "a", startsAt: new Date(2026, 5, 15, 9).toISOString() },
    { ...base, id: "all", allDay: true, startsAt: new Date(2026, 5, 15).toISOString(), endsAt: new Date(2026, 5, 16).toISOString() },
    { ...base, id: "bad", startsAt: "nope" },
    { ...base, id: "before, end unreadable", startsAt: new Date(2026, 5, 14, 9).toISOString(), endsAt: "nope" },
  ];
  expect(itemsOnDay(items, day).map((i) => i.id)).toEqual(["all", "a", "b"]);
  expect(itemGeometry(items[2], 55, day)).toBeNull();
  expect(itemGeometry(items[3], 55, day)).toBeNull();
});

it.each([
  ["3 items in room for 3", 3, 3, 3, 0],
  ["4 items in room for 3", 4, 3, 2, 2],
  ["a fractional room", 4, 3.9, 2, 2],
  ["room for 1", 5, 1, 0, 5],
  ["no room", 2, -1, 0, 2],
])("fits %s", (_, count, capacity, shown, more) => {
  const fit = fitInCell(Array.from({ length: count }, (_, i) => i), capacity);
  expect([fit.shown.length, fit.more]).toEqual([shown, more]);
});

it.each([
  [60 * 6, 1],
  [(22 + 3 * 20) * 6, 3],
  [(22 + 4 * 20) * 6 - 1, 3],
  [(22 + 4 * 20) * 6, 4],
  [0, 1],
])("a weeks' container %i px high gives month cells room for %i", (height, capacity) => {
  expect(cellCapacity(height)).toBe(capacity);
});

it.each([
  ["a task", { kind: "task-planned" }, "vl-cal-block vl-cal-block-task"],
  ["a done, flagged task", { kind: "task-due", done: true, flag: 3 }, "vl-cal-block vl-cal-block-task vl-cal-block-done vl-cal-block-flagged"],
  ["a local event", { kind: "event" }, "vl-cal-block vl-cal-block-event"],
  ["a feed event in its colour", { kind: "event", feedId: "f", colour: "feed-3" }, "vl-cal-block vl-cal-block-feed vl-cal-feed-3"],
  ["a feed event without a colour", { kind: "event", feedId: "f" }, "vl-cal-block vl-cal-block-feed vl-cal-feed-1"],
  ["a feed event with an unknown colour", { kind: "event", feedId: "f", colour: 'x" onclick="y' }, "vl-cal-block vl-cal-block-feed vl-cal-feed-1"],
] as const)("classes %s", (_, changes, classes) => {
  const item: CalendarItem = { id: "i", title: "", startsAt: "", endsAt: "", allDay: false, done: false, ...changes };
  expect(itemClass(item)).toBe(classes);
});

it.each([
  ["nothing stored", null, null, DEFAULT_FILTERS],
  ["the legacy key on", null, "1", DEFAULT_FILTERS],
  ["the legacy key off", null, "0", { ...DEFAULT_FILTERS, showTasks: false }],
  ["an empty text reads the legacy key", "", "0", { ...DEFAULT_FILTERS, showTasks: false }],
  ["stored filters win over the legacy key", '{"showTasks":true,"flaggedOnly":true}', "0", { ...DEFAULT_FILTERS, flaggedOnly: true }],
  ["a wrong type falls back field by field", '{"showTasks":"no","showFeeds":false,"caseIds":["a",2,null,"b"]}', null, { ...DEFAULT_FILTERS, showFeeds: false, caseIds: ["a", "b"] }],
  ["caseIds that are no list", '{"caseIds":"a"}', null, DEFAULT_FILTERS],
  ["invalid JSON", "{nope", "0", DEFAULT_FILTERS],
  ["JSON that is no object", "[true]", null, DEFAULT_FILTERS],
])("loads filters from %s", (_, stored, legacy, expected) => {
  expect(filtersFromStored(stored, legacy)).toEqual(expected);
});

it("writes the filters' fields in their order", () => {
  const normal = normalizeCalendarFilters({ caseIds: null, flaggedOnly: true, extra: 1, showTasks: false });
  expect(JSON.stringify(normal)).toBe('{"showTasks":false,"showFeeds":true,"showCompleted":true,"flaggedOnly":true,"caseIds":null}');
});

it("names the month, the week and the day, and lists a day's entries", () => {
  const anchor = new Date(2026, 2, 19);
  expect(calendarTitle("month", anchor, "en-GB")).toBe("March 2026");
  expect(calendarTitle("week", anchor, "en-GB")).toBe("Week of 16 Mon");
  expect(shortDayLabel(new Date(2026, 2, 22), "en-GB")).toBe("22 Sun");
  const all: CalendarItem = { id: "a", kind: "task-due", title: "Rent", startsAt: "", endsAt: "", allDay: true, done: false };
  expect(moreEntryText(all)).toBe("Rent");
  expect(moreEntryText({ ...all, allDay: false, startsAt: "garbage" })).toBe("  Rent");
});
