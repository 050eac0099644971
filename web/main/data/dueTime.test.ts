// A date-only due time means that local day, wherever the machine is: checked west and east of UTC.
import { afterAll, describe, expect, it } from "vitest";
import { makeTask as task } from "../../test/tasks";
import { dueUrgency } from "../brief/ranking";
import { taskCalendarItem } from "../calendar/calendarItems";
import { isOnDay } from "../dates/planned";
import { dueTag } from "../rail/projectLogic";
import { dueFieldValue, dueSuffix } from "../taskrow/rowLogic";
import { isIsoDateText, readDueTime } from "./dueTime";

const originalTz = process.env.TZ;
afterAll(() => {
  process.env.TZ = originalTz;
});

describe.each(["America/Los_Angeles", "Pacific/Auckland"])("in %s", (tz) => {
  it("reads a bare date as 09:00 local that day, and a zoned time as its instant", () => {
    process.env.TZ = tz;
    const local = new Date(readDueTime("2025-03-01"));
    expect([local.getFullYear(), local.getMonth(), local.getDate(), local.getHours()]).toEqual([2025, 2, 1, 9]);
    expect(readDueTime("2025-03-01T10:00:00.000Z")).toBe(Date.UTC(2025, 2, 1, 10));
  });

  it.each([
    ["the stored form", "2025-03-01T10:00:00.000Z"],
    ["a zoned time", "2025-03-01T10:00:00+05:30"],
    ["a zone-less time, local", "2025-03-01T10:00"],
    ["ten characters, not a date", "2025/03/01"],
    ["a date and a blank", "2025-03-01 "],
    ["a date with a newline", "2025-03-01\n"],
    ["words", "tomorrow"],
    ["nothing", ""],
  ])("reads %s as Date.parse does", (_, text) => {
    process.env.TZ = tz;
    expect(readDueTime(text)).toBe(Date.parse(text));
  });

  it("reads no impossible day", () => {
    process.env.TZ = tz;
    expect([readDueTime("2025-02-29"), readDueTime("2025-13-01"), new Date(readDueTime("2024-02-29")).getDate()]).toEqual([NaN, NaN, 29]);
  });

  it("does not make a task due tomorrow overdue in the evening before", () => {
    process.env.TZ = tz;
    const evening = new Date(2025, 1, 28, 20, 0); // 28 February, 20:00 local
    expect(dueUrgency("2025-03-01", evening)).toBe(92);
    expect(dueUrgency("2025-02-28", evening)).toBe(100);
  });
});

describe("a date-only due date west of UTC", () => {
  it("is shown on its own day by the row, the date field, the project tag, the calendar and the day block", () => {
    process.env.TZ = "America/Los_Angeles";
    const due = task("a", { dueAt: "2025-03-01" });
    const calendarDay = new Date(taskCalendarItem(due, false)!.startsAt);
    expect({
      row: dueSuffix(due.dueAt, "en-US"),
      field: dueFieldValue(due.dueAt),
      project: dueTag(due.dueAt!, "en-US"),
      calendar: [calendarDay.getMonth() + 1, calendarDay.getDate(), calendarDay.getHours()],
      dayBlock: [isOnDay(due, new Date(2025, 1, 28)), isOnDay(due, new Date(2025, 2, 1))],
    }).toEqual({
      row: " · due 3/1/2025",
      field: "2025-03-01",
      project: "Due Sat, Mar 1",
      calendar: [3, 1, 0],
      dayBlock: [false, true],
    });
  });
});

describe("ISO date texts", () => {
  it.each([
    ["2025-03-01", true],
    ["2025-03-01T10:00", true],
    ["2025-03-01T10:00:00.123Z", true],
    ["2025-03-01T10:00:00+05:30", true],
    ["2024-02-29", true],
    ["2025-02-29", false],
    ["2025-3-1", false],
    ["tomorrow", false],
    ["2025-03-01T25:00:00Z", false],
    ["", false],
  ])("%j -> %s", (text, expected) => {
    expect(isIsoDateText(text)).toBe(expected);
  });
});
