import { describe, expect, it } from "vitest";
import { chordFromKeyEvent, isBannedChord, keyNameForCode } from "./chords";
import { HotkeyRegistrar, hotkeyToastText, keyStateOf, registerChords, type ShortcutService } from "./registrar";

describe("chords", () => {
  it.each([
    ["Ctrl+Alt+K", true],
    ["AltGr+K", true],
    ["cmdorctrl + option + k", true],
    ["Control+Opt+Space", true],
    ["Ctrl+Shift+K", false],
    ["Alt+Shift+Space", false],
    ["Pause", false],
    ["Ctrl++Alt", true],
  ])("%s is banned: %s", (chord, banned) => {
    expect(isBannedChord(chord)).toBe(banned);
  });

  it.each([
    ["KeyK", "K"],
    ["Digit7", "7"],
    ["F24", "F24"],
    ["F25", null],
    ["Numpad3", "Numpad3"],
    ["NumpadAdd", null],
    ["Space", "Space"],
    ["PrintScreen", "PrintScreen"],
    ["ShiftLeft", null],
    ["MetaRight", null],
    ["IntlBackslash", null],
  ])("%s is named %s", (code, name) => {
    expect(keyNameForCode(code)).toBe(name);
  });

  const press = (code: string, mods: Partial<Record<"ctrlKey" | "altKey" | "shiftKey" | "metaKey", boolean>> = {}) =>
    chordFromKeyEvent({ code, ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, ...mods });

  it.each([
    ["Ctrl, Alt and K", press("KeyK", { ctrlKey: true, altKey: true }), { problem: "banned" }],
    ["K alone", press("KeyK"), { problem: "modifier-needed" }],
    ["Space alone", press("Space"), { problem: "modifier-needed" }],
    ["F9 alone", press("F9"), { chord: "F9" }],
    ["Pause alone", press("Pause"), { chord: "Pause" }],
    ["every modifier in the recorder's order", press("KeyB", { metaKey: true, shiftKey: true, ctrlKey: true }), { chord: "Ctrl+Shift+Super+B" }],
    ["Alt, Shift and Space", press("Space", { altKey: true, shiftKey: true }), { chord: "Alt+Shift+Space" }],
    ["a modifier key alone", press("ControlLeft", { ctrlKey: true }), null],
  ])("the recorder reads %s", (_, reading, expected) => {
    expect(reading).toEqual(expected);
  });
});

/** A service that refuses some chords and records every call, answering after a turn of the event loop. */
function fakeService(refused: Iterable<string> = []) {
  const taken = new Set(refused);
  const calls: string[] = [];
  const handlers = new Map<string, (state: string) => void>();
  const service: ShortcutService = {
    async register(chord, onState) {
      calls.push(`+${chord}`);
      await new Promise((r) => setTimeout(r, 1));
      if (taken.has(chord)) throw `the shortcut ${chord} is taken by another program`;
      handlers.set(chord, onState);
    },
    async unregister(chord) {
      calls.push(`-${chord}`);
      handlers.delete(chord);
      if (chord === "Broken") throw "cannot";
    },
  };
  return { service, calls, handlers, taken };
}

describe("registerChords", () => {
  it("tries each chord once, counts banned and refused ones as failed, and reports the key states", async () => {
    const { service, calls, handlers } = fakeService(["F9"]);
    const states: string[] = [];
    const outcome = await registerChords([" Pause ", "", "Ctrl+Alt+K", "F9", "Pause", "Alt+Shift+Space"], (s) => states.push(s), service.register);
    expect(outcome).toEqual({ registered: ["Pause", "Alt+Shift+Space"], failed: ["Ctrl+Alt+K", "F9"] });
    expect(calls).toEqual(["+Pause", "+F9", "+Alt+Shift+Space"]);
    for (const state of ["Pressed", "Released", "Held"]) handlers.get("Pause")!(state);
    expect(states).toEqual(["down", "up", "unknown"]);
    expect(keyStateOf("Released")).toBe("up");
  });
});

describe("HotkeyRegistrar", () => {
  it("runs overlapping applies one after another, each replacing what the last registered", async () => {
    const { service, calls } = fakeService();
    const registrar = new HotkeyRegistrar(service);
    const first = registrar.apply(["Pause"], () => {});
    const second = registrar.apply(["F9", "F10"], () => {});
    const third = registrar.apply([], () => {});
    expect(await first).toEqual({ registered: ["Pause"], failed: [], rescued: [] });
    expect(await second).toEqual({ registered: ["F9", "F10"], failed: [], rescued: [] });
    expect(await third).toEqual({ registered: [], failed: [], rescued: [] });
    expect(calls).toEqual(["+Pause", "-Pause", "+F9", "+F10", "-F9", "-F10"]);
    expect(registrar.held).toEqual([]);
  });

  it("goes on after an unregister that fails", async () => {
    const { service, calls } = fakeService();
    const registrar = new HotkeyRegistrar(service);
    await registrar.apply(["Broken", "F9"], () => {});
    expect(await registrar.apply(["F10"], () => {})).toEqual({ registered: ["F10"], failed: [], rescued: [] });
    expect(calls.slice(2)).toEqual(["-Broken", "-F9", "+F10"]);
  });

  it.each([
    [
      "rescues with the defaults when every chord of the user is taken",
      ["Ctrl+Shift+B", "Pause"],
      ["Ctrl+Shift+B", "Pause"],
      { registered: ["Alt+Shift+Space"], failed: ["Ctrl+Shift+B", "Pause"], rescued: ["Alt+Shift+Space"] },
      "Ctrl+Shift+B and Pause are taken — using Alt+Shift+Space instead.",
    ],
    [
      "does not retry the defaults when the list is the defaults",
      ["Alt+Shift+Space", "Pause"],
      ["Alt+Shift+Space", "Pause"],
      { registered: [], failed: ["Alt+Shift+Space", "Pause"], rescued: [] },
      "No shortcut available: Alt+Shift+Space and Pause taken. Pick another in Settings → Briefing.",
    ],
    [
      "reports a partial failure",
      ["F9", "F10", "F11"],
      ["F9", "F11"],
      { registered: ["F10"], failed: ["F9", "F11"], rescued: [] },
      "Shortcut unavailable: F9, F11 — another app owns it.",
    ],
    [
      "rescues a single banned chord",
      ["Ctrl+Alt+K"],
      [],
      { registered: ["Alt+Shift+Space", "Pause"], failed: ["Ctrl+Alt+K"], rescued: ["Alt+Shift+Space", "Pause"] },
      "Ctrl+Alt+K is taken — using Alt+Shift+Space and Pause instead.",
    ],
    ["says nothing when all registered", ["F9"], [], { registered: ["F9"], failed: [], rescued: [] }, null],
  ])("%s", async (_, chords, refused, outcome, toast) => {
    const { service } = fakeService(refused);
    const registrar = new HotkeyRegistrar(service);
    const result = await registrar.apply(chords, () => {});
    expect(result).toEqual(outcome);
    expect(registrar.held).toEqual(outcome.registered);
    expect(hotkeyToastText(result)).toBe(toast);
  });
});
