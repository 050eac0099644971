import { describe, expect, it } from "vitest";
import {
  hotkeyStep,
  INITIAL_HOTKEY_STATE,
  INITIAL_PRESS_EDGE,
  pressEdge,
  syncDictation,
  type HotkeyAction,
  type HotkeyEvent,
  type HotkeyState,
} from "./machine";

type Line = [at: number, type: HotkeyEvent["type"] | "recording" | "idle-panel"];

/**
 * Drives the machine through a time table the way the wiring does: every wanted tick is fed at its
 * time when nothing comes earlier; "recording" and "idle-panel" say what the panel reports.
 * Answers each action with the time it happened.
 */
function run(lines: Line[], start: HotkeyState = INITIAL_HOTKEY_STATE): Array<[number, HotkeyAction]> {
  let state = start;
  let wait: number | null = null;
  const out: Array<[number, HotkeyAction]> = [];
  const feed = (event: HotkeyEvent) => {
    const step = hotkeyStep(state, event);
    state = step.state;
    wait = step.waitUntil;
    for (const action of step.actions) out.push([event.at, action]);
  };
  let panelRecording = false;
  for (const [at, type] of [...lines, [Infinity, "idle-panel"] as Line]) {
    while (wait !== null && wait <= at) feed({ type: "tick", at: wait });
    if (at === Infinity) break;
    if (type === "recording" || type === "idle-panel") {
      panelRecording = type === "recording";
      continue;
    }
    state = syncDictation(state, panelRecording);
    feed({ type, at });
  }
  return out;
}

describe("hotkey machine, dictation on", () => {
  it.each<[string, Line[], Array<[number, HotkeyAction]>]>([
    ["a tap toggles 300 ms after the release, not at it", [[0, "down"], [100, "up"]], [[400, "panel-toggle"]]],
    ["a 600 ms hold records from 250 ms to the release", [[0, "down"], [600, "up"]], [[250, "dictate-start"], [600, "dictate-stop"]]],
    ["key repeats while held change nothing", [[0, "down"], [30, "down"], [260, "down"], [290, "down"], [900, "up"]], [[250, "dictate-start"], [900, "dictate-stop"]]],
    [
      "a double tap starts at the second press; the next tap stops at its release",
      [[0, "down"], [80, "up"], [280, "down"], [360, "up"], [360, "recording"], [2000, "down"], [2080, "up"]],
      [[280, "dictate-start"], [2080, "dictate-stop"]],
    ],
    [
      "a press while the panel records (from its own microphone) stops at the release",
      [[0, "recording"], [10, "down"], [100, "up"]],
      [[100, "dictate-stop"]],
    ],
    [
      "a hold while the panel records stops at the release and starts nothing",
      [[0, "recording"], [10, "down"], [700, "up"]],
      [[700, "dictate-stop"]],
    ],
    [
      "a lost release is repaired by a press 2 s later, dated at the first press",
      [[0, "down"], [2000, "down"], [2100, "up"]],
      [[250, "dictate-start"], [2000, "dictate-stop"], [2400, "panel-toggle"]],
    ],
  ])("%s", (_, lines, actions) => {
    expect(run(lines)).toEqual(actions);
  });

  it("pins the 300 ms boundary: a press at exactly +300 is a double tap, a tick at +300 ends the wait", () => {
    const released = hotkeyStep(hotkeyStep(INITIAL_HOTKEY_STATE, { type: "down", at: 0 }).state, { type: "up", at: 100 });
    expect(released.waitUntil).toBe(400);
    expect(hotkeyStep(released.state, { type: "down", at: 400 }).actions).toEqual(["dictate-start"]);
    expect(hotkeyStep(released.state, { type: "tick", at: 400 }).actions).toEqual(["panel-toggle"]);
    expect(hotkeyStep(released.state, { type: "tick", at: 399 }).actions).toEqual([]);
    // A timer that fired late: the press comes first and finds the wait over.
    const late = hotkeyStep(released.state, { type: "down", at: 401 });
    expect(late.actions).toEqual(["panel-toggle"]);
    expect(late.state).toMatchObject({ phase: "down1", downAt: 401 });
    expect(late.waitUntil).toBe(651);
  });

  it("takes the panel's recording over only while idle", () => {
    const down = hotkeyStep(INITIAL_HOTKEY_STATE, { type: "down", at: 0 }).state;
    expect(syncDictation(down, true)).toBe(down);
    expect(syncDictation(INITIAL_HOTKEY_STATE, true)).toMatchObject({ phase: "idle", isDictating: true });
  });
});

describe("press edge, dictation off", () => {
  const presses = (events: Array<[HotkeyEvent["type"] & ("down" | "up"), number]>) => {
    let edge = INITIAL_PRESS_EDGE;
    const counted: number[] = [];
    for (const [type, at] of events) {
      const result = pressEdge(edge, type, at);
      edge = result.edge;
      if (result.counts) counted.push(at);
    }
    return counted;
  };

  it.each<[string, Array<["down" | "up", number]>, number[]]>([
    ["a held key with auto-repeat toggles once", [["down", 0], ["down", 500], ["down", 530], ["down", 1900], ["down", 3300], ["up", 3400]], [0]],
    ["a press 2 s after an unreported release toggles again", [["down", 0], ["down", 2000]], [0, 2000]],
    ["press, release, press", [["down", 0], ["up", 50], ["down", 100]], [0, 100]],
  ])("%s", (_, events, counted) => {
    expect(presses(events)).toEqual(counted);
  });
});
