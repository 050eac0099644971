// Chords: key combinations as texts of "+"-joined parts, modifiers first ("Alt+Shift+Space"), or a
// single key ("Pause"). The recorder writes the modifiers as "Ctrl", "Alt", "Shift", "Super", in
// that order; the global-shortcut service reads the same form.

export { DEFAULT_HOTKEYS } from "../../shared/panel/config";

const CTRL_NAMES = new Set(["ctrl", "control", "commandorcontrol", "commandorctrl", "cmdorcontrol", "cmdorctrl"]);
const ALT_NAMES = new Set(["alt", "option", "opt"]);

/**
 * Whether a chord may never be registered: one with AltGr, or with both Ctrl and Alt. On many
 * European layouts AltGr is Ctrl+Alt, so such a chord would swallow characters typed with AltGr.
 */
export function isBannedChord(chord: string): boolean {
  const parts = chord
    .toLowerCase()
    .split("+")
    .map((p) => p.replace(/\s+/g, ""))
    .filter((p) => p !== "");
  if (parts.includes("altgr")) return true;
  return parts.some((p) => CTRL_NAMES.has(p)) && parts.some((p) => ALT_NAMES.has(p));
}

const KEPT_CODES = new Set([
  "Space", "Enter", "Tab", "Backspace", "Delete", "Home", "End", "PageUp", "PageDown", "ArrowUp", "ArrowDown",
  "ArrowLeft", "ArrowRight", "Minus", "Equal", "Backslash", "Backquote", "BracketLeft", "BracketRight", "Semicolon",
  "Quote", "Comma", "Period", "Slash", "Pause", "ScrollLock", "Insert", "PrintScreen", "ContextMenu",
]);

/** Keys that make a chord alone: a plain letter would be taken from every program. */
const LONE_KEYS = new Set(["Pause", "ScrollLock", "Insert", "PrintScreen", "ContextMenu"]);

/** The chord name of a key event's physical key code, or null for any other key (modifiers among them). */
export function keyNameForCode(code: string): string | null {
  let m = /^Key([A-Z])$/.exec(code);
  if (m) return m[1];
  m = /^Digit([0-9])$/.exec(code);
  if (m) return m[1];
  if (/^F([1-9]|1[0-9]|2[0-4])$/.test(code) || /^Numpad[0-9]$/.test(code)) return code;
  return KEPT_CODES.has(code) ? code : null;
}

export type ChordProblem = "modifier-needed" | "banned";

/** What one key press in the recorder gives: a chord, a problem, or neither (the press is ignored). */
export type ChordReading = { chord: string } | { problem: ChordProblem } | null;

export interface KeyPress {
  code: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

export function chordFromKeyEvent(event: KeyPress): ChordReading {
  const key = keyNameForCode(event.code);
  if (key === null) return null;
  const modifiers = [
    event.ctrlKey && "Ctrl",
    event.altKey && "Alt",
    event.shiftKey && "Shift",
    event.metaKey && "Super",
  ].filter((m): m is string => typeof m === "string");
  if (modifiers.length === 0 && !LONE_KEYS.has(key) && !/^F[0-9]+$/.test(key)) return { problem: "modifier-needed" };
  const chord = [...modifiers, key].join("+");
  return isBannedChord(chord) ? { problem: "banned" } : { chord };
}
