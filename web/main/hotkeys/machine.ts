// How presses and releases of one hotkey become panel commands. With dictation on, one key has three
// meanings: a tap toggles the panel (300 ms after its release, once no second tap came), a press
// held 250 ms records until the release, and a double tap starts a recording that the next tap
// ends. Pure: the caller feeds events with their times and arms one timer for `waitUntil`.

export const HOLD_MS = 250;
export const DOUBLE_TAP_MS = 300;
/** A press this long after the last one, with the key still down as far as we know, means a release was lost. */
export const LOST_RELEASE_MS = 1_500;

export type HotkeyAction = "panel-toggle" | "dictate-start" | "dictate-stop";

export type HotkeyPhase =
  | { phase: "idle" }
  /** Pressed once while not dictating. */
  | { phase: "down1"; downAt: number }
  /** A quick tap was released; a second may follow. */
  | { phase: "awaitingSecondTap"; firstUpAt: number }
  /** Held long enough: recording while held. */
  | { phase: "holding" }
  /** The second press of a double tap is down. */
  | { phase: "downAfterToggle" }
  /** Pressed while a dictation runs. */
  | { phase: "downWhileDictating"; downAt: number }
  /** Held while a dictation runs. */
  | { phase: "holdingWhileDictating" };

export type HotkeyState = HotkeyPhase & { isDictating: boolean; lastDownAt?: number };

export interface HotkeyEvent {
  type: "down" | "up" | "tick";
  at: number;
}

export interface HotkeyStep {
  state: HotkeyState;
  actions: HotkeyAction[];
  /** When the machine wants a "tick", or null. */
  waitUntil: number | null;
}

export const INITIAL_HOTKEY_STATE: HotkeyState = { phase: "idle", isDictating: false };

const KEY_DOWN_PHASES = new Set<HotkeyPhase["phase"]>([
  "down1",
  "holding",
  "downAfterToggle",
  "downWhileDictating",
  "holdingWhileDictating",
]);

export function waitUntilOf(state: HotkeyState): number | null {
  if (state.phase === "down1" || state.phase === "downWhileDictating") return state.downAt + HOLD_MS;
  if (state.phase === "awaitingSecondTap") return state.firstUpAt + DOUBLE_TAP_MS;
  return null;
}

const keep = (state: HotkeyState): HotkeyStep => ({ state, actions: [], waitUntil: waitUntilOf(state) });

function next(state: HotkeyState, phase: HotkeyPhase, isDictating: boolean, actions: HotkeyAction[]): HotkeyStep {
  const s: HotkeyState = { ...phase, isDictating, lastDownAt: state.lastDownAt };
  return { state: s, actions, waitUntil: waitUntilOf(s) };
}

/** A fresh press at `at`: a tap-or-hold, or a press that will end the running dictation. */
const freshPress = (dictating: boolean, at: number): HotkeyPhase =>
  dictating ? { phase: "downWhileDictating", downAt: at } : { phase: "down1", downAt: at };

/** One transition, without the lost-release repair. */
export function applyHotkeyEvent(state: HotkeyState, event: HotkeyEvent): HotkeyStep {
  const { at } = event;
  const dictating = state.isDictating;
  switch (event.type) {
    case "down":
      if (state.phase === "idle") return next(state, freshPress(dictating, at), dictating, []);
      if (state.phase === "awaitingSecondTap") {
        if (at - state.firstUpAt <= DOUBLE_TAP_MS) {
          const s = next(state, { phase: "downAfterToggle" }, !dictating, [dictating ? "dictate-stop" : "dictate-start"]);
          return { ...s, waitUntil: null };
        }
        // The timer came late: the first tap was a single one, and this press starts afresh.
        return next(state, freshPress(dictating, at), dictating, ["panel-toggle"]);
      }
      return keep(state); // key repeat
    case "up":
      switch (state.phase) {
        case "down1":
          return next(state, { phase: "awaitingSecondTap", firstUpAt: at }, false, []);
        case "holding":
          return next(state, { phase: "idle" }, false, ["dictate-stop"]);
        case "downAfterToggle":
          return next(state, { phase: "idle" }, dictating, []);
        case "downWhileDictating":
        case "holdingWhileDictating":
          return next(state, { phase: "idle" }, false, ["dictate-stop"]);
        default:
          return keep(state);
      }
    case "tick":
      switch (state.phase) {
        case "down1":
          if (at < state.downAt + HOLD_MS) return keep(state);
          return next(state, { phase: "holding" }, true, ["dictate-start"]);
        case "awaitingSecondTap":
          if (at < state.firstUpAt + DOUBLE_TAP_MS) return keep(state);
          return next(state, { phase: "idle" }, false, ["panel-toggle"]);
        case "downWhileDictating":
          if (at < state.downAt + HOLD_MS) return keep(state);
          return next(state, { phase: "holdingWhileDictating" }, true, []);
        default:
          return keep(state);
      }
  }
}

/**
 * The machine's entry point. A press that arrives while the key is down as far as the machine
 * knows, more than 1,500 ms after the last press, means a release was lost: it first applies that
 * release (dated at the last press) and keeps its actions, then the press.
 */
export function hotkeyStep(state: HotkeyState, event: HotkeyEvent): HotkeyStep {
  let current = state;
  const recovered: HotkeyAction[] = [];
  if (
    event.type === "down" &&
    KEY_DOWN_PHASES.has(state.phase) &&
    state.lastDownAt !== undefined &&
    event.at - state.lastDownAt > LOST_RELEASE_MS
  ) {
    const release = applyHotkeyEvent(state, { type: "up", at: state.lastDownAt });
    current = release.state;
    recovered.push(...release.actions);
  }
  const step = applyHotkeyEvent(current, event);
  const lastDownAt = event.type === "down" ? event.at : step.state.lastDownAt;
  return { state: { ...step.state, lastDownAt }, actions: [...recovered, ...step.actions], waitUntil: step.waitUntil };
}

/**
 * Before each event the machine takes over whether the panel records (its reported mode is
 * "listening" or "transcribing"), but only while idle: a recording started from the panel's own
 * microphone is then ended by the next tap.
 */
export function syncDictation(state: HotkeyState, panelRecording: boolean): HotkeyState {
  return state.phase === "idle" && state.isDictating !== panelRecording ? { ...state, isDictating: panelRecording } : state;
}

/** Press edges while dictation is off: an auto-repeat of a held key does not count again. */
export interface PressEdge {
  down: boolean;
  at: number;
}

export const INITIAL_PRESS_EDGE: PressEdge = { down: false, at: -Infinity };

/** The new edge state and whether this event is a press that counts. */
export function pressEdge(edge: PressEdge, type: "down" | "up", at: number): { edge: PressEdge; counts: boolean } {
  if (type === "up") return { edge: { down: false, at: edge.at }, counts: false };
  const repeat = edge.down && at - edge.at <= LOST_RELEASE_MS;
  return { edge: { down: true, at }, counts: !repeat };
}
