import { describe, expect, it } from "vitest";
import {
  contentOpacity,
  finalRect,
  focusRule,
  morphReducer,
  MORPH_CLOSED,
  returnRect,
  shellFrame,
  type MorphEvent,
  type MorphPhase,
  type MorphState,
  type Rect,
} from "./morphLogic";

const at = (phase: MorphPhase, key: string | null = "a"): MorphState<string> => ({ phase, key });
const rect = (x: number, y: number, width: number, height: number): Rect => ({ x, y, width, height });

describe("phases", () => {
  it.each<[string, MorphState<string>, MorphEvent<string>, MorphState<string>]>([
    ["open from closed measures", MORPH_CLOSED, { type: "open", key: "a" }, at("measuring")],
    ["open while closing turns around", at("closing"), { type: "open", key: "b" }, at("opening", "b")],
    ["open while open swaps the key in place", at("open"), { type: "open", key: "b" }, at("open", "b")],
    ["open while measuring keeps measuring", at("measuring"), { type: "open", key: "b" }, at("measuring", "b")],
    ["measured starts the opening", at("measuring"), { type: "measured" }, at("opening")],
    ["measured means nothing once open", at("open"), { type: "measured" }, at("open")],
    ["settled-open ends the opening", at("opening"), { type: "settled-open" }, at("open")],
    ["settled-open means nothing while closing", at("closing"), { type: "settled-open" }, at("closing")],
    ["close keeps the key while shrinking", at("open"), { type: "close" }, at("closing")],
    ["close from measuring", at("measuring"), { type: "close" }, at("closing")],
    ["close when closed stays closed", MORPH_CLOSED, { type: "close" }, MORPH_CLOSED],
    ["close-immediately drops the key", at("opening"), { type: "close-immediately" }, MORPH_CLOSED],
    ["settled-closed drops the key", at("closing"), { type: "settled-closed" }, MORPH_CLOSED],
  ])("%s", (_, state, event, expected) => {
    expect(morphReducer(state, event)).toEqual(expected);
  });
});

describe("resting places", () => {
  const anchor = rect(100, 200, 30, 20);
  const measured = { width: 400, height: 300 };

  it.each<[string, Parameters<typeof finalRect>, Rect]>([
    ["a task dialog centred", ["classic-task", { width: 1000, height: 800 }, measured, anchor, null], rect(300, 250, 400, 300)],
    ["a task dialog larger than the window at 0, 0", ["classic-task", { width: 300, height: 200 }, measured, anchor, null], rect(0, 0, 400, 300)],
    ["a project sheet over the rail", ["classic-project", { width: 1200, height: 800 }, measured, anchor, rect(823, 40, 377, 760)], rect(823, 40, 377, 760)],
    ["a project sheet against the right edge without a rail", ["classic-project", { width: 400, height: 600 }, measured, anchor, null], rect(44, 0, 356, 600)],
    ["a golden sheet at 1597 px", ["golden-detail", { width: 1597, height: 900 }, measured, anchor, null], rect(1220, 0, 377, 900)],
    ["a golden sheet in a narrow window", ["golden-detail", { width: 400, height: 900 }, measured, anchor, null], rect(44, 0, 356, 900)],
    ["a day's list under its button", ["calendar-more", { width: 1000, height: 800 }, { width: 200, height: 100 }, anchor, null], rect(100, 220, 200, 100)],
    ["a day's list above its button near the bottom", ["calendar-more", { width: 1000, height: 800 }, { width: 200, height: 100 }, rect(900, 700, 30, 20), null], rect(792, 600, 200, 100)],
    ["a day's list taller than the window", ["calendar-more", { width: 500, height: 300 }, { width: 200, height: 900 }, rect(2, 2, 10, 10), null], rect(8, 8, 200, 284)],
  ])("%s", (_, args, expected) => {
    const got = finalRect(...args);
    for (const k of ["x", "y", "width", "height"] as const) expect(got[k]).toBeCloseTo(expected[k], 6);
  });

  it.each([
    ["classic-task", 1200, "pointer", true],
    ["classic-project", 1200, "pointer", false],
    ["classic-project", 1200, "keyboard", true],
    ["classic-project", 986, "pointer", true],
    ["classic-project", 987, "pointer", false],
    ["golden-detail", 1596, "pointer", true],
    ["golden-detail", 1597, "pointer", false],
    ["golden-detail", 1597, "keyboard", true],
    ["calendar-more", 1200, "pointer", "first-item"],
  ] as const)("%s at %i px opened by %s takes the focus: %s", (profile, width, activation, expected) => {
    expect(focusRule(profile, width, activation)).toBe(expected);
  });
});

describe("frames", () => {
  const start = rect(100, 100, 20, 20);
  const final = rect(300, 200, 420, 320);

  it.each([
    [0, rect(100, 100, 20, 20), 999],
    [0.5, rect(200, 150, 220, 170), 505.5],
    [1, rect(300, 200, 420, 320), 12],
    [1.2, rect(300, 200, 420, 320), 12],
    [-0.1, rect(100, 100, 20, 20), 999],
  ])("at progress %s", (p, expected, radius) => {
    expect(shellFrame(start, final, p, 12)).toEqual({ ...expected, radius });
  });

  it.each<[number, number, MorphPhase, number]>([
    [1, 0.64, "measuring", 0],
    [0.64, 0.64, "opening", 0],
    [0.82, 0.64, "opening", 0.5],
    [1, 0.64, "open", 1],
    [0.5, 0.46, "closing", 0.04 / 0.54],
    [0.99, 1, "opening", 0],
    [1, 1, "open", 1],
  ])("content opacity at %s after %s while %s", (p, threshold, phase, expected) => {
    expect(contentOpacity(p, threshold, phase)).toBeCloseTo(expected, 6);
  });

  it.each<[string, Rect | null, Rect | null, Rect | null, Rect]>([
    ["the anchor while visible", rect(10, 10, 20, 20), rect(500, 500, 60, 30), rect(300, 200, 400, 300), rect(10, 10, 20, 20)],
    ["the close button when the anchor scrolled away", rect(10, -40, 20, 20), rect(500, 500, 60, 30), rect(300, 200, 400, 300), rect(500, 500, 60, 30)],
    ["the close button when the anchor has no size", rect(10, 10, 0, 0), rect(500, 500, 60, 30), null, rect(500, 500, 60, 30)],
    ["the final place without a close button", null, null, rect(300, 200, 400, 300), rect(300, 200, 400, 300)],
    ["the remembered anchor last", rect(2000, 10, 20, 20), null, null, rect(1, 2, 3, 4)],
  ])("closes into %s", (_, anchorNow, control, final, expected) => {
    expect(returnRect(anchorNow, control, final, rect(1, 2, 3, 4), { width: 1000, height: 800 })).toEqual(expected);
  });
});
