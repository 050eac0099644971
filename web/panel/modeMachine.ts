// The panel window's mode: which events move it where. Every event, whether it changes the mode or
// not, also starts a placement run (see PanelRoot).
import type { PanelCommandKind, PanelConfig, PanelMode } from "../shared/panel/protocol";

export type PanelEvent =
  | "summon"
  | "dismiss"
  | "click"
  | "hover"
  | "unhover"
  | "escape"
  | "blur"
  | "dictate"
  | "dictate-stop"
  | "transcribed"
  | "receipt-expire"
  | "edit"
  | "note"
  | "filed"
  | "setup";

/** Where the panel rests: the dot when `rest` is "pill", nothing when it is "hidden". */
export const restingMode = (rest: PanelConfig["rest"]): PanelMode => (rest === "pill" ? "dot" : "hidden");

/** A disabled panel is hidden; a resting one takes the configured resting form; others stay. */
export function normalizePanelMode(mode: PanelMode, config: Pick<PanelConfig, "enabled" | "rest">): PanelMode {
  if (!config.enabled) return "hidden";
  if (mode === "hidden" || mode === "dot") return restingMode(config.rest);
  return mode;
}

const recording = (mode: PanelMode) => mode === "listening" || mode === "transcribing";
const open = (mode: PanelMode) => mode === "glance" || mode === "active";

/** The mode after `event` in `mode`; every pair not listed keeps the mode. */
export function panelModeAfter(mode: PanelMode, event: PanelEvent, rest: PanelConfig["rest"]): PanelMode {
  const resting = restingMode(rest);
  switch (event) {
    case "summon":
      return recording(mode) || open(mode) ? mode : "glance";
    case "dismiss":
      return resting;
    case "click":
      return open(mode) ? "active" : mode;
    case "hover":
      return mode === "dot" ? "rail" : mode;
    case "unhover":
      return mode === "rail" ? resting : mode;
    case "escape":
      if (mode === "active") return "glance";
      return mode === "hidden" ? "hidden" : resting;
    case "blur":
      return mode === "active" ? "glance" : mode;
    case "dictate":
      return recording(mode) ? mode : "listening";
    case "dictate-stop":
      return mode === "listening" ? "transcribing" : mode;
    case "transcribed":
      return recording(mode) ? "receipt" : mode;
    case "receipt-expire":
      return mode === "receipt" ? resting : mode;
    case "edit":
      return mode === "receipt" ? "active" : mode;
    case "note":
      return "active";
    case "filed":
      return recording(mode) ? mode : "receipt";
    case "setup":
      return "glance";
  }
}

/** A hotkey tap: ends a recording, puts an open panel away, and calls it up otherwise. */
export function toggleEventFor(mode: PanelMode): PanelEvent {
  if (mode === "listening") return "dictate-stop";
  return open(mode) ? "dismiss" : "summon";
}

/** The event a command of the main window gives in `mode`. */
export function commandEvent(kind: PanelCommandKind, mode: PanelMode): PanelEvent {
  switch (kind) {
    case "toggle":
      return toggleEventFor(mode);
    case "dictate-start":
      return "dictate";
    case "dictate-stop":
      return "dictate-stop";
    default:
      return "summon";
  }
}
