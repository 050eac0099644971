// Times of day on local days, in zones whose clocks change on different dates (Berlin on 29 March
// and 25 October 2026, Los Angeles on 8 March and 1 November 2026), and across those changes.
import { afterEach, describe, expect, it } from "vitest";
import { dayFromKey } from "./days";
import { hhmm, hhmmOfMinutes, minutesOfDay, nextHalfHour, sameTimeDaysLater, timeOnDay, wholeDaysBetween } from "./times";

const savedZone = process.env.TZ;
afterEach(() => {
  process.env.TZ = savedZone;
});

type Fields = [number, number, number, number?, number?, number?];
/** Built inside each test, once its zone is set. */
const local = ([y, m, d, h = 0, min = 0, s = 0]: Fields) => new Date(y, m - 1, d, h, min, s);
const stamp = (at: Date) => `${at.getFullYear()}-${at.getMonth() + 1}-${at.getDate()} ${hhmm(at)}`;

describe.each(["Europe/Berlin", "America/Los_Angeles"])("times in %s", (zone) => {
  it.each([
    ["Berlin's spring day", "2026-03-29"],
    ["Berlin's autumn day", "2026-10-25"],
    ["Los Angeles' spring day", "2026-03-08"],
    ["Los Angeles' autumn day", "2026-11-01"],
    ["an ordinary day", "2026-06-15"],
  ])("a time on %s is that wall-clock time", (_, key) => {
    process.env.TZ = zone;
    const day = dayFromKey(key)!;
    for (const minutes of [0, 90, 600, 1425]) {
      const at = new Date(timeOnDay(day, minutes));
      expect([at.getDate(), minutesOfDay(at)]).toEqual([day.getDate(), minutes]);
    }
  });

  it.each([
    ["the day before Berlin's spring change", [2026, 3, 28, 10], "2026-3-29 10:00"],
    ["the day before Berlin's autumn change", [2026, 10, 24, 23, 30], "2026-10-25 23:30"],
    ["the day before Los Angeles' spring change", [2026, 3, 7, 9, 15], "2026-3-8 09:15"],
    ["a month end", [2026, 1, 31, 8], "2026-2-1 08:00"],
  ])("moves to the same clock time a day later from %s", (_, at, expected) => {
    process.env.TZ = zone;
    expect(stamp(sameTimeDaysLater(local(at as Fields), 1))).toBe(expected);
  });

  it.each([
    ["late one night and early the next", [2026, 3, 30, 0, 30], [2026, 3, 29, 23, 30], 1],
    ["the two ends of a day whose clock changes", [2026, 3, 29, 23, 59], [2026, 3, 29, 0, 1], 0],
    ["a week over a spring change", [2026, 3, 31], [2026, 3, 24, 23], 7],
    ["a week back over an autumn change", [2026, 10, 20, 12], [2026, 10, 27, 12], -7],
    ["thirty days across both", [2026, 11, 15], [2026, 10, 16, 18], 30],
  ])("counts whole calendar days: %s", (_, a, b, days) => {
    process.env.TZ = zone;
    expect(wholeDaysBetween(local(a as Fields), local(b as Fields))).toBe(days);
  });

  it.each([
    [[2026, 3, 29, 10, 31], "2026-3-29 11:00"],
    [[2026, 3, 29, 10, 10], "2026-3-29 10:30"],
    [[2026, 3, 29, 10, 30], "2026-3-29 11:00"],
    [[2026, 3, 29, 10, 0], "2026-3-29 10:30"],
    [[2026, 3, 29, 10, 29, 59], "2026-3-29 10:30"],
    [[2026, 3, 29, 23, 40], "2026-3-30 00:00"],
  ])("the next half hour after %j is %s", (at, expected) => {
    process.env.TZ = zone;
    const next = nextHalfHour(local(at as Fields));
    expect([stamp(next), next.getSeconds()]).toEqual([expected, 0]);
  });
});

it.each([
  [0, "00:00"],
  [105, "01:45"],
  [1425, "23:45"],
  [1440, "24:00"],
])("writes %i minutes as %s", (minutes, text) => {
  expect(hhmmOfMinutes(minutes)).toBe(text);
});
