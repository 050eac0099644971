import { describe, expect, it } from "vitest";
import { clampCardWidth, clampNoteSize, decodePanelConfig, encodePanelConfig, PANEL_DEFAULTS, panelDefaults } from "./config";
import { readPanelIntent } from "./intents";
import { commandKindOf } from "./protocol";

describe("decodePanelConfig", () => {
  it.each([
    ["panel.cardW", "9999", { cardW: 560 }],
    ["panel.cardW", "wide", { cardW: 377 }],
    ["panel.cardW", "301.7", { cardW: 301 }],
    ["panel.noteSize", "-4", { noteSize: 0 }],
    ["panel.noteSize", "2", { noteSize: 2 }],
    ["panel.actions", "note,begin,foo", { actions: ["note", "begin"] }],
    ["panel.actions", "foo, bar", { actions: ["tick", "snooze", "begin"] }],
    ["panel.hotkeys", " , ,, ", { hotkeys: ["Alt+Shift+Space", "Pause"] }],
    ["panel.hotkeys", " Ctrl+Shift+B ,Pause,", { hotkeys: ["Ctrl+Shift+B", "Pause"] }],
    ["panel.posX", "", { posX: null }],
    ["panel.posX", "   ", { posX: null }],
    ["panel.posX", "12abc", { posX: 12 }],
    ["panel.posY", "-1700", { posY: -1700 }],
    ["panel.posY", "abc", { posY: null }],
    ["panel.enabled", "false", { enabled: false }],
    ["panel.enabled", "FALSE", { enabled: true }],
    ["panel.snapped", "true", { snapped: true }],
    ["panel.zone", "left", { zone: "left" }],
    ["panel.zone", "middle", { zone: "bottom" }],
    ["panel.rest", "hidden", { rest: "hidden" }],
    ["panel.rest", "pillow", { rest: "pill" }],
  ])("%s = %j", (key, value, expected) => {
    expect(decodePanelConfig([{ key, value }])).toEqual({ ...PANEL_DEFAULTS, ...expected });
  });

  it("applies rows in order and ignores keys it does not know", () => {
    const config = decodePanelConfig([
      { key: "panel.zone", value: "top" },
      { key: "panel.other", value: "x" },
      { key: "skin", value: "eink" },
      { key: "panel.zone", value: "right" },
    ]);
    expect(config).toEqual({ ...PANEL_DEFAULTS, zone: "right" });
  });

  it("gives lists that can be changed without touching the defaults", () => {
    const config = decodePanelConfig([]);
    config.hotkeys.push("F9");
    expect(PANEL_DEFAULTS.hotkeys).toEqual(["Alt+Shift+Space", "Pause"]);
  });
});

describe("encodePanelConfig", () => {
  it("writes thirteen rows in the fixed order, clamped, and decodes back to the same configuration", () => {
    const config = { ...panelDefaults(), posX: -12, posY: null, hotkeys: ["F9", "Pause"], actions: ["note" as const], cardW: 999, noteSize: 1.6 };
    const rows = encodePanelConfig(config);
    expect(rows).toEqual([
      { key: "panel.enabled", value: "true" },
      { key: "panel.onLogin", value: "true" },
      { key: "panel.zone", value: "bottom" },
      { key: "panel.snapped", value: "false" },
      { key: "panel.rest", value: "pill" },
      { key: "panel.posX", value: "-12" },
      { key: "panel.posY", value: "" },
      { key: "panel.hotkeys", value: "F9,Pause" },
      { key: "panel.actions", value: "note" },
      { key: "panel.dictation", value: "true" },
      { key: "panel.cardW", value: "560" },
      { key: "panel.noteSize", value: "2" },
      { key: "panel.noteResize", value: "true" },
    ]);
    expect(decodePanelConfig(rows)).toEqual({ ...config, cardW: 560, noteSize: 2 });
  });
});

it.each([
  [clampCardWidth, 299.6, 300],
  [clampCardWidth, 560.4, 560],
  [clampCardWidth, Number.NaN, 377],
  [clampCardWidth, Infinity, 377],
  [clampCardWidth, "400", 377],
  [clampNoteSize, 1.5, 2],
  [clampNoteSize, -0.4, 0],
  [clampNoteSize, null, 0],
])("%o(%o) = %o", (clamp, value, expected) => {
  expect(clamp(value)).toBe(expected);
});

it.each([
  [{ kind: "toggle" }, "toggle"],
  [{ kind: "dictate-start" }, "dictate-start"],
  [{ kind: "dictate-stop" }, "dictate-stop"],
  [{ kind: "Toggle" }, "summon"],
  [{}, "summon"],
  [null, "summon"],
  ["toggle", "summon"],
])("the command %j is %s", (payload, kind) => {
  expect(commandKindOf(payload)).toBe(kind);
});

describe("readPanelIntent", () => {
  const id = "7d5c5c3e-2d0e-4a55-9f7d-7b0c9d1c2a11";
  it.each([
    [{ kind: "tick", id, extra: 1 }, { kind: "tick", id }],
    [{ kind: "mode", mode: "transcribing" }, { kind: "mode", mode: "transcribing" }],
    [{ kind: "dictated", id, text: "buy milk" }, { kind: "dictated", id, text: "buy milk", replaces: null }],
    [{ kind: "dictated", id, text: "buy milk", replaces: "a" }, { kind: "dictated", id, text: "buy milk", replaces: "a" }],
    [{ kind: "note-save", id, body: "" }, { kind: "note-save", id, body: "" }],
    [{ kind: "moved", x: -3.5, y: 9, zone: "free", snapped: false }, { kind: "moved", x: -3.5, y: 9, zone: "free", snapped: false }],
    [{ kind: "history-restore", source: "recovered", id, newId: "n", text: "t" }, { kind: "history-restore", source: "recovered", id, newId: "n", text: "t" }],
    [{ kind: "brief-max", n: 4.4 }, { kind: "brief-max", n: 4.4 }],
    [{ kind: "begin", id }, { kind: "begin" }],
  ])("keeps the known fields of %j", (payload, intent) => {
    expect(readPanelIntent(payload)).toEqual(intent);
  });

  it.each([
    ["an unknown kind", { kind: "explode" }],
    ["an inherited name as kind", { kind: "toString" }],
    ["no object", "tick"],
    ["an array", [{ kind: "begin" }]],
    ["a missing id", { kind: "tick" }],
    ["an empty id", { kind: "note-new", id: "" }],
    ["an id too long to be ours", { kind: "note-close", id: "x".repeat(201) }],
    ["a number as id", { kind: "snooze", id: 5 }],
    ["an unknown mode", { kind: "mode", mode: "fullscreen" }],
    ["a blank dictation", { kind: "dictated", id, text: "  " }],
    ["a replaced capture that is not an id", { kind: "dictated", id, text: "x", replaces: 3 }],
    ["an unknown style", { kind: "note-transform", id, text: "x", style: "loud" }],
    ["a position that is not a number", { kind: "moved", x: "1", y: 2, zone: "free", snapped: true }],
    ["an infinite position", { kind: "moved", x: Infinity, y: 2, zone: "free", snapped: true }],
    ["an unknown zone", { kind: "moved", x: 1, y: 2, zone: "centre", snapped: true }],
    ["a width that is NaN", { kind: "card-width", w: Number.NaN }],
    ["an unknown History source", { kind: "history-restore", source: "trash", id, newId: id, text: "" }],
  ])("refuses %s", (_, payload) => {
    expect(readPanelIntent(payload)).toBeNull();
  });
});
