// The day planner's rules: snapping, block geometry, moves and resizes, states, the hour height,
// back-to-back placement and the progress line. The date-bearing tables run in Berlin on its
// spring and autumn change days as well as on an ordinary day.
import { afterEach, describe, expect, it } from "vitest";
import { makeTask as task } from "../../test/tasks";
import { dayFromKey } from "../dates/days";
import { hhmm } from "../dates/times";
import {
  backToBack,
  blockGeometry,
  blockState,
  dayProgress,
  ghostPlace,
  hourLabelShown,
  leastBlockHeight,
  moveBlock,
  normalizeHourPx,
  previewChanges,
  resizeBlock,
  snapMinutes,
  snappedTimeOnDay,
  stepHourPx,
  unplannedInCase,
} from "./plannerMath";

const savedZone = process.env.TZ;
afterEach(() => {
  process.env.TZ = savedZone;
});

const DAYS = ["2026-03-29", "2026-10-25", "2026-06-15"];
const at = (key: string, h: number, m = 0) => {
  const day = dayFromKey(key)!;
  return new Date(day.getFullYear(), day.getMonth(), day.getDate(), h, m).toISOString();
};
/** A slot as the wall clock shows it: local day, start and length. */
const shown = (slot: { plannedAt: string; plannedMins: number } | null) => {
  if (!slot) return null;
  const start = new Date(slot.plannedAt);
  return `${start.getDate()} ${hhmm(start)} ${slot.plannedMins}`;
};

it.each([
  ["100 px at 55 px an hour", 100, 55, 105],
  ["100 px at 13 px an hour (461.5 min)", 100, 13, 465],
  ["a half quarter goes up", 7.5, 60, 15],
  ["just under a half quarter goes down", 7.4, 60, 0],
  ["an offset above the grid", -20, 60, -15],
])("snaps %s to the quarter hour", (_, px, h, minutes) => {
  expect(snapMinutes(px, h)).toBe(minutes);
});

describe.each(DAYS)("on %s in Berlin", (key) => {
  const day = () => dayFromKey(key)!;

  it.each([
    ["a drop at 10:00", 550, 55, "10:00"],
    ["a drop below 23:45", 24 * 55 - 1, 55, "23:45"],
    ["a drop above the grid", -40, 55, "00:00"],
    ["a drop at 02:30 (missing on the spring day, 03:30 then)", 150, 60, key === "2026-03-29" ? "03:30" : "02:30"],
  ])("%s plans the wall-clock time", (_, px, h, time) => {
    process.env.TZ = "Europe/Berlin";
    const planned = new Date(snappedTimeOnDay(day(), px, h));
    expect([planned.getDate(), hhmm(planned)]).toEqual([day().getDate(), time]);
  });

  it.each([
    ["a 120-minute block moved far down stops with its end at 24:00", "move", 10, 120, 2000, 30, "22:00 120"],
    ["a 120-minute block moved far up stops at 00:00", "move", 10, 120, -500, 30, "00:00 120"],
    ["the grab is taken to the quarter hour", "move", 10, 60, 11 * 60, 22, "10:45 60"],
    ["the top grip of a 30-minute block below its end", "top", 10, 30, 13 * 60, 0, "10:15 15"],
    ["the top grip above the day", "top", 10, 30, -100, 0, "00:00 630"],
    ["the top grip far up stops the length at 720", "top", 23, 60, 0, 0, "00:00 720"],
    ["the bottom grip 13 hours down from 09:00", "bottom", 9, 30, 22 * 60, 0, "09:00 720"],
    ["the bottom grip below 24:00", "bottom", 20, 30, 26 * 60, 0, "20:00 240"],
    ["the bottom grip above the start", "bottom", 20, 60, 60, 0, "20:00 15"],
  ] as const)("%s", (_, mode, hour, length, px, grab, expected) => {
    process.env.TZ = "Europe/Berlin";
    const block = task("b", { plannedAt: at(key, hour), plannedMins: length });
    const slot = mode === "move" ? moveBlock(block, px, grab, 60) : resizeBlock(block, mode, px, 60);
    expect(shown(slot)).toBe(`${day().getDate()} ${expected}`);
  });

  it.each([
    ["before its start", 9, 59, "ahead"],
    ["at its start", 10, 0, "active"],
    ["ten minutes in", 10, 10, "active"],
    ["once its length has passed", 10, 30, "unconfirmed"],
  ])("a block planned 10:00 for 30 minutes reads %s", (_, h, m, state) => {
    process.env.TZ = "Europe/Berlin";
    const now = new Date(at(key, h, m));
    expect(blockState(task("b", { plannedAt: at(key, 10), plannedMins: 30 }), now)).toBe(state);
  });

  it("lays tasks back to back from a start, each for its stored length", () => {
    process.env.TZ = "Europe/Berlin";
    const tasks = [task("a"), task("b", { plannedMins: 60 }), task("c", { plannedMins: 45 })];
    expect(backToBack(tasks, day(), 11 * 55, 55).map(shown)).toEqual([
      `${day().getDate()} 11:00 30`,
      `${day().getDate()} 11:30 60`,
      `${day().getDate()} 12:30 45`,
    ]);
  });
});

it("reads a block's state from its status first, and a block without a time as ahead", () => {
  const now = new Date("2026-06-15T12:00:00Z");
  const past = "2026-06-15T08:00:00Z";
  expect(blockState(task("d", { plannedAt: past, status: "done" }), now)).toBe("done");
  expect(blockState(task("a", { plannedAt: past, status: "archived" }), now)).toBe("done");
  expect(blockState(task("n"), now)).toBe("ahead");
  expect(blockState(task("x", { plannedAt: "not a time" }), now)).toBe("ahead");
});

it.each([
  ["a 60-minute block at 23:45 is cut at 24:00 and drawn at the least height", 23 * 60 + 45, 60, 55, { top: (1425 * 55) / 60, height: 13.75 }, 18],
  ["a 20-minute block is drawn as 15", 600, 20, 60, { top: 600, height: 15 }, 18],
  ["a block without a length is 30", 600, undefined, 60, { top: 600, height: 30 }, 18],
  ["at 21 px an hour the least height is 7", 600, 15, 21, { top: 210, height: 5.25 }, 7],
])("%s", (_, start, mins, h, geometry, least) => {
  const plannedAt = new Date(2026, 5, 15, 0, start).toISOString();
  expect(blockGeometry({ plannedAt, plannedMins: mins }, h)).toMatchObject(geometry);
  expect(leastBlockHeight(h)).toBe(least);
  expect(blockGeometry({ plannedAt: "garbage" }, h)).toBeNull();
});

it("puts the drop ghost where its whole length fits the day", () => {
  expect(ghostPlace(100, 30, 55)).toEqual({ start: 105, top: (105 * 55) / 60, height: 27.5 });
  expect(ghostPlace(5000, 60, 55)).toMatchObject({ start: 1380 });
  expect(ghostPlace(-50, 30, 55)).toMatchObject({ start: 0, top: 0 });
});

it.each([
  [60, 60],
  ["60", 60],
  ["89px", 89],
  [33.6, 34],
  [5, 13],
  ["500", 144],
  ["abc", 55],
  ["", 55],
  [undefined, 55],
  [Number.NaN, 55],
  [Number.POSITIVE_INFINITY, 55],
  [{}, 55],
])("reads a stored hour height of %j as %i", (value, h) => {
  expect(normalizeHourPx(value)).toBe(h);
});

it.each([
  [13, "shorter", 13],
  [144, "taller", 144],
  [60, "taller", 89],
  [60, "shorter", 55],
  [55, "taller", 89],
  [55, "shorter", 34],
] as const)("steps %i %s to %i", (h, direction, next) => {
  expect(stepHourPx(h, direction)).toBe(next);
});

it.each([
  [34, Array.from({ length: 24 }, (_, h) => h)],
  [21, [0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22]],
  [13, [0, 3, 6, 9, 12, 15, 18, 21]],
])("at %i px an hour labels the hours %j", (h, hours) => {
  expect(Array.from({ length: 24 }, (_, hour) => hour).filter((hour) => hourLabelShown(hour, h))).toEqual(hours);
});

it("counts the day's progress over its planned tasks, and pools the case's open top-level tasks without a time", () => {
  const day = new Date(2026, 5, 15);
  const on = (h: number) => new Date(2026, 5, 15, h).toISOString();
  const tasks = [
    task("done", { plannedAt: on(8), status: "done" }),
    task("missed", { plannedAt: on(9) }),
    task("later", { plannedAt: on(15) }),
    task("tomorrow", { plannedAt: new Date(2026, 5, 16, 9).toISOString() }),
    task("pool"),
    task("sub", { parentId: "pool" }),
    task("heading", { kind: "heading" }),
    task("snoozed", { status: "snoozed" }),
    task("other case", { caseId: "work" }),
  ];
  expect(dayProgress(tasks, day, new Date(2026, 5, 15, 12))).toEqual({ done: 1, total: 3, unconfirmed: 1 });
  expect(unplannedInCase(tasks, "tasks").map((t) => t.id)).toEqual(["pool"]);
});

it("counts a preview as a change only when its start or length differs from what is stored", () => {
  const stored = task("t", { plannedAt: "2026-06-15T10:00:00.000Z" });
  expect(previewChanges(stored, { plannedAt: "2026-06-15T10:00:00.000Z", plannedMins: 30 })).toBe(false);
  expect(previewChanges(stored, { plannedAt: "2026-06-15T10:00:00.000Z", plannedMins: 45 })).toBe(true);
  expect(previewChanges(stored, { plannedAt: "2026-06-15T10:15:00.000Z", plannedMins: 30 })).toBe(true);
});
