// Day arithmetic, planned days and lanes in two time zones whose clocks change on different
// dates (Berlin on 29 March and 25 October 2026, Los Angeles on 8 March and 1 November 2026).
import { afterEach, describe, expect, it } from "vitest";
import { makeTask as task } from "../../test/tasks";
import { dayLabel, fullDateLabel, monthTitle, plannedDayKeys } from "../calendar/dayLabels";
import { addDays, addMonths, atMinutes, dayFromKey, dayKey, monthGrid, startOfWeek } from "./days";
import { assignLanes, maxLanes } from "./lanes";
import { plannedOnDay, plannedSpan } from "./planned";

const ZONES = ["Europe/Berlin", "America/Los_Angeles"];
const savedZone = process.env.TZ;
afterEach(() => {
  process.env.TZ = savedZone;
});

const isMidnight = (d: Date) => d.getHours() + d.getMinutes() + d.getSeconds() + d.getMilliseconds() === 0;
const local = (y: number, m: number, d: number, h = 0, min = 0) => new Date(y, m - 1, d, h, min);

describe.each(ZONES)("days in %s", (zone) => {
  it.each([
    ["the day before Berlin's spring change", "2026-03-28", 1, "2026-03-29"],
    ["Berlin's spring change", "2026-03-29", 1, "2026-03-30"],
    ["Los Angeles' spring change", "2026-03-08", -1, "2026-03-07"],
    ["across both autumn changes", "2026-10-24", 10, "2026-11-03"],
    ["back from the 1st", "2026-03-01", -1, "2026-02-28"],
    ["a week on over a year end", "2026-12-28", 7, "2027-01-04"],
  ])("steps days by the calendar: %s", (_, from, n, to) => {
    process.env.TZ = zone;
    const day = addDays(dayFromKey(from)!, n);
    expect(dayKey(day)).toBe(to);
    expect(isMidnight(day)).toBe(true);
  });

  it.each([
    ["31 January on to February", "2026-01-31", 1, "2026-02-28"],
    ["31 January on to a leap February", "2028-01-31", 1, "2028-02-29"],
    ["31 March back to February", "2026-03-31", -1, "2026-02-28"],
    ["15 November over the year end", "2026-11-15", 3, "2027-02-15"],
  ])("adds months clamped to the month's end: %s", (_, from, n, to) => {
    process.env.TZ = zone;
    const day = addMonths(dayFromKey(from)!, n);
    expect([dayKey(day), isMidnight(day)]).toEqual([to, true]);
  });

  it.each([
    ["June 2026 (starts on a Monday) from its 1st", "2026-06-17", "2026-06-01"],
    ["February 2026 (starts on a Sunday) six days earlier", "2026-02-10", "2026-01-26"],
    ["March 2026 (Berlin's change in its last week)", "2026-03-31", "2026-02-23"],
  ])("lays out 42 midnights, Monday first: %s", (_, month, first) => {
    process.env.TZ = zone;
    const grid = monthGrid(dayFromKey(month)!);
    expect(grid).toHaveLength(42);
    expect(dayKey(grid[0])).toBe(first);
    expect(grid.every(isMidnight)).toBe(true);
    expect(grid.every((d, i) => i === 0 || dayKey(addDays(grid[i - 1], 1)) === dayKey(d))).toBe(true);
    expect(grid.filter((_, i) => i % 7 === 0).every((d) => d.getDay() === 1)).toBe(true);
  });

  it("finds the Monday of a week, itself on a Monday", () => {
    process.env.TZ = zone;
    expect(dayKey(startOfWeek(local(2026, 3, 29, 15)))).toBe("2026-03-23");
    expect(dayKey(startOfWeek(local(2026, 3, 30)))).toBe("2026-03-30");
  });

  it("reads date-field values by their fields, keeping the calendar day through a stored 09:00", () => {
    process.env.TZ = zone;
    for (const key of ["2026-03-29", "2026-11-01", "2026-01-01", "2026-12-31"]) {
      const stored = atMinutes(dayFromKey(key)!, 9 * 60).toISOString();
      const back = new Date(stored);
      expect([dayKey(back), back.getHours()]).toEqual([key, 9]);
    }
    expect(["2026-02-30", "2026-13-01", "26-01-01", "", "2026-1-1"].map(dayFromKey)).toEqual([null, null, null, null, null]);
  });

  it("puts a task planned at 23:30 local on its local day, whatever its UTC date", () => {
    process.env.TZ = zone;
    const late = task("late", { plannedAt: local(2026, 3, 29, 23, 30).toISOString() });
    const early = task("early", { plannedAt: local(2026, 3, 29, 0, 15).toISOString() });
    const nextDay = task("next", { plannedAt: local(2026, 3, 30, 0, 0).toISOString() });
    const tasks = [late, nextDay, early];
    expect(plannedOnDay(tasks, local(2026, 3, 29)).map((t) => t.id)).toEqual(["early", "late"]);
    expect(plannedDayKeys(tasks)).toEqual(new Set(["2026-03-29", "2026-03-30"]));
  });
});

describe("planned work", () => {
  it("keeps open and done tasks and subtasks; leaves out other states, headings, deleted and unreadable times", () => {
    const at = local(2026, 3, 10, 10).toISOString();
    const tasks = [
      task("open", { plannedAt: at }),
      task("done", { plannedAt: at, status: "done" }),
      task("sub", { plannedAt: at, parentId: "open" }),
      task("snoozed", { plannedAt: at, status: "snoozed" }),
      task("archived", { plannedAt: at, status: "archived" }),
      task("heading", { plannedAt: at, kind: "heading" }),
      task("deleted", { plannedAt: at, deletedAt: at }),
      task("garbage", { plannedAt: "not a time" }),
      task("none"),
    ];
    expect(plannedOnDay(tasks, local(2026, 3, 10)).map((t) => t.id)).toEqual(["open", "done", "sub"]);
    expect([...plannedDayKeys(tasks)]).toEqual(["2026-03-10"]);
  });

  it.each([
    [undefined, 30],
    [0, 30],
    [44, 45],
    [1000, 720],
  ])("spans a task planned for %s minutes as %i", (mins, length) => {
    const start = Date.parse("2026-03-10T10:00:00.000Z");
    expect(plannedSpan({ plannedAt: "2026-03-10T10:00:00.000Z", plannedMins: mins })).toEqual({ start, end: start + length * 60_000 });
    expect(plannedSpan({ plannedAt: "bad" })).toBeNull();
  });
});

describe("lanes", () => {
  const H = 3_600_000;
  const span = (from: number, to: number) => ({ start: from * H, end: to * H });

  it.each([
    ["two overlapping blocks, then one after them", [span(10, 11), span(10.5, 11.5), span(11.5, 12)], [[0, 2], [1, 2], [0, 1]]],
    ["four mutually overlapping blocks", [span(9, 12), span(9.5, 12), span(10, 12), span(11, 12)], [[0, 4], [1, 4], [2, 4], [3, 4]]],
    ["a freed lane is taken again inside a cluster", [span(9, 10), span(9, 12), span(10, 11)], [[0, 2], [1, 2], [0, 2]]],
    ["touching blocks do not overlap", [span(9, 10), span(10, 11)], [[0, 1], [0, 1]]],
    ["order given is kept in the answer", [span(11, 12), span(9, 11.5)], [[1, 2], [0, 2]]],
  ])("%s", (_, spans, expected) => {
    const places = assignLanes(spans, (s) => s);
    expect(places.map((p) => [p!.lane, p!.lanes])).toEqual(expected);
  });

  it("leaves out items without a span and counts the most lanes", () => {
    const places = assignLanes([span(9, 10), null, span(9, 10), { start: Number.NaN, end: 1 }], (s) => s);
    expect(places.map((p) => p && [p.lane, p.lanes])).toEqual([[0, 2], null, [1, 2], null]);
    expect(maxLanes(places)).toBe(2);
    expect(maxLanes([])).toBe(0);
  });
});

describe("day picker labels", () => {
  it.each([
    ["2026-03-29", "Today"],
    ["2026-03-30", "Tomorrow"],
    ["2026-03-28", "Yesterday"],
    ["2026-03-01", "Sun 1 Mar"],
    ["2027-01-05", "Tue, 5 Jan 2027"],
    ["2025-12-31", "Wed, 31 Dec 2025"],
  ])("names %s as %s", (day, label) => {
    expect(dayLabel(dayFromKey(day)!, local(2026, 3, 29), "en-GB")).toBe(label);
  });

  it("titles the month and names a grid day in full", () => {
    expect(monthTitle(local(2026, 2, 28), "en-GB")).toBe("February 2026");
    expect(fullDateLabel(local(2026, 3, 29), "en-GB")).toBe("Sunday, 29 March 2026");
  });
});
