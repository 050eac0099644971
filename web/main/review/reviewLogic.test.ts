// The review pages' lists, their group labels at the boundaries, grouping, and the spark; the
// day-counting tables also run in Berlin across its clock changes.
import { afterEach, describe, expect, it } from "vitest";
import { makeTask as task } from "../../test/tasks";
import { caseCount, completedLabel, completedList, completedSpark, groupRuns, recentLabel, recentList, snoozedLabel, snoozedList, sparkBarPercent, wakeText } from "./reviewLogic";

const savedZone = process.env.TZ;
afterEach(() => {
  process.env.TZ = savedZone;
});

/** A moment `days` calendar days from a noon in March 2026, at the given hour (local). */
const daysFrom = (base: readonly [number, number, number], days: number, hour = 12) => new Date(base[0], base[1] - 1, base[2] + days, hour).toISOString();

describe.each([
  ["an ordinary week", [2026, 6, 15]],
  ["Berlin's spring change", [2026, 3, 29]],
  ["Berlin's autumn change", [2026, 10, 25]],
] as const)("days counted around %s in Berlin", (_, base) => {
  const now = () => new Date(base[0], base[1] - 1, base[2], 0, 30);

  it.each([
    [-1, 23, "Due back now"],
    [0, 0, "Due back now"],
    [0, 23, "Later today"],
    [1, 23, "Tomorrow"],
    [2, 23, "This week"],
    [6, 23, "This week"],
    [7, 23, "This month"],
    [29, 23, "This month"],
    [30, 23, "Later"],
  ])("a task back in %i days at %i:00 is under %s", (days, hour, label) => {
    process.env.TZ = "Europe/Berlin";
    // Late in the evening, so an hour's clock change would tip a count made from milliseconds.
    expect(snoozedLabel(task("s", { status: "snoozed", checkinAt: daysFrom(base, days, hour) }), now())).toBe(label);
  });

  it.each([
    [1, "Today"],
    [0, "Today"],
    [-1, "Yesterday"],
    [-2, "Earlier this week"],
    [-6, "Earlier this week"],
    [-7, "Last week"],
    [-13, "Last week"],
  ])("a task finished %i days from now is under %s", (days, label) => {
    process.env.TZ = "Europe/Berlin";
    expect(completedLabel(task("c", { status: "done", updatedAt: daysFrom(base, days, 23) }), now())).toBe(label);
  });
});

it("names a task finished 14 days ago by its month, and one without a wake time by no date", () => {
  const now = new Date(2026, 5, 15, 9);
  expect(completedLabel(task("c", { updatedAt: new Date(2026, 5, 1, 9).toISOString() }), now, "en-GB")).toBe("June 2026");
  expect(completedLabel(task("c", { updatedAt: new Date(2026, 4, 31, 9).toISOString() }), now, "en-GB")).toBe("May 2026");
  const none = task("n", { status: "snoozed" });
  expect([snoozedLabel(none, now), wakeText(none)]).toEqual(["No date", "no date set"]);
  expect(wakeText(task("x", { checkinAt: "garbage" }))).toBe("no date set");
  expect(wakeText(task("w", { checkinAt: new Date(2026, 5, 16, 9, 5).toISOString() }), "en-GB")).toBe("Tue 16 Jun, 9:05");
});

it("lists snoozed tasks of every case and kind by wake time (check-in before reminder), those without one last", () => {
  const tasks = [
    task("none", { status: "snoozed" }),
    task("late", { status: "snoozed", remindAt: "2026-06-20T09:00:00.000Z", caseId: "work", kind: "heading" }),
    task("both", { status: "snoozed", checkinAt: "2026-06-18T09:00:00.000Z", remindAt: "2026-06-01T09:00:00.000Z", parentId: "x" }),
    task("open", { checkinAt: "2026-06-01T09:00:00.000Z" }),
  ];
  expect(snoozedList(tasks).map((t) => t.id)).toEqual(["both", "late", "none"]);
});

it("lists done and archived tasks newest first, and open suggestions newest first", () => {
  const tasks = [
    task("old", { status: "done", updatedAt: "2026-06-01T09:00:00.000Z" }),
    task("archived", { status: "archived", updatedAt: "2026-06-03T09:00:00.000Z" }),
    task("new", { status: "done", updatedAt: "2026-06-02T09:00:00.000Z" }),
    task("s1", { aiNew: true, createdAt: "2026-06-01T09:00:00.000Z" }),
    task("s2", { aiNew: true, createdAt: "2026-06-02T09:00:00.000Z", caseId: "work" }),
    task("done suggestion", { aiNew: true, status: "done", updatedAt: "2026-05-01T09:00:00.000Z" }),
  ];
  expect(completedList(tasks).map((t) => t.id)).toEqual(["archived", "new", "old", "done suggestion"]);
  const recent = recentList(tasks);
  expect(recent.map((t) => t.id)).toEqual(["s2", "s1"]);
  expect(caseCount(recent)).toBe(2);
  const cases = [{ id: "work", name: "Work", position: 1, updatedAt: "", keepPrivate: false }];
  expect(recent.map((t) => recentLabel(t, cases))).toEqual(["Work", "—"]);
});

it("groups runs by label, joining an earlier group of the same label, in the order labels first appear", () => {
  const groups = groupRuns(["a1", "b1", "a2", "c1", "b2", "b3"], (s) => s[0]);
  expect(groups.map((g) => [g.label, g.items])).toEqual([
    ["a", ["a1", "a2"]],
    ["b", ["b1", "b2", "b3"]],
    ["c", ["c1"]],
  ]);
  expect(groupRuns([], () => "x")).toEqual([]);
});

describe("the spark", () => {
  const now = new Date(2026, 5, 15, 9); // a Monday
  const finished = (daysAgo: number) => task(`f${daysAgo}-${Math.random()}`, { status: "done", updatedAt: new Date(2026, 5, 15 - daysAgo, 20).toISOString() });

  it("counts the last seven calendar days, today last, lettered Sunday first", () => {
    const spark = completedSpark([finished(0), finished(0), finished(1), finished(6), finished(7), finished(-1)], now);
    expect(spark.counts).toEqual([1, 0, 0, 0, 0, 1, 2]);
    expect(spark.letters).toEqual(["T", "W", "T", "F", "S", "S", "M"]);
    expect([spark.total, spark.peak]).toEqual([4, 2]);
    expect(spark.counts.map((n) => sparkBarPercent(n, spark.peak))).toEqual([50, 3, 3, 3, 3, 50, 100]);
  });

  it("gives a peak of 1 over an empty week", () => {
    expect(completedSpark([], now)).toMatchObject({ counts: [0, 0, 0, 0, 0, 0, 0], total: 0, peak: 1 });
  });
});
