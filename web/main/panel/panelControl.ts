// The three ways the main window makes the panel appear: the summon (at login and from the settings
// page's "Show panel"), the hotkey's toggle and the hotkey's dictation commands. The main window
// never places the panel itself: it posts a command and the panel page places itself.
import { callProgram, COMMANDS } from "../services/program";
import { emit } from "../../platform/event";
import { isInteractiveMode, PANEL_EVENTS, type PanelCommandKind, type PanelMode } from "../../shared/panel/protocol";
import { PanelConfigStore } from "../data/panelConfigStore";

/** How long the login summon waits for the panel to report itself on screen. */
export const SUMMON_WAIT_MS = 2_000;

type ModeWaiter = (mode: PanelMode) => void;

// Page state: a summon is pending from its post until its wait ended (a panel that announces
// itself meanwhile is sent the summon again); each "mode" report calls every waiter.
let summonPending = false;
const modeWaiters = new Set<ModeWaiter>();

export const isSummonPending = (): boolean => summonPending;

/** Posts one command to the panel; resolves once the event was emitted, rejects with the bus's error. */
export async function postPanelCommand(kind: PanelCommandKind): Promise<void> {
  await emit(PANEL_EVENTS.command, { kind });
}

/** Whether the desktop allows the panel now (false during full-screen or quiet time). Rejects with the native text. */
export const panelShouldShow = (): Promise<boolean> => callProgram(COMMANDS.panelShouldShow);

/** Hands a reported mode to every waiter (over a copy: waiters remove themselves). */
export function notifyModeWaiters(mode: PanelMode): void {
  for (const waiter of [...modeWaiters]) waiter(mode);
}

/** True at the first reported mode other than "hidden" ("dot" counts), false after `ms`. */
export function waitForPanelMode(ms: number): Promise<boolean> {
  return new Promise((resolve) => {
    const finish = (shown: boolean) => {
      modeWaiters.delete(waiter);
      clearTimeout(timer);
      resolve(shown);
    };
    const waiter: ModeWaiter = (mode) => {
      if (mode !== "hidden") finish(true);
    };
    const timer = setTimeout(() => finish(false), ms);
    modeWaiters.add(waiter);
  });
}

/**
 * Summons the panel and answers whether it came on screen within 2 s. False at once while the
 * panel is off or the desktop does not allow it; any failure is logged and answers false.
 */
export async function summonPanelAtLogin(): Promise<boolean> {
  if (!PanelConfigStore.getState().config.enabled) return false;
  try {
    if (!(await panelShouldShow())) return false;
    const shown = waitForPanelMode(SUMMON_WAIT_MS);
    summonPending = true;
    await postPanelCommand("summon");
    const result = await shown;
    summonPending = false;
    return result;
  } catch (error) {
    summonPending = false;
    console.error("panel: could not show", error);
    return false;
  }
}

/**
 * A hotkey tap: puts an open panel away at once; otherwise posts "toggle" only when the desktop
 * allows the panel. Nothing while the panel is off. A failing query rejects (the caller does not
 * catch it: the crash log records it).
 */
export async function togglePanel(): Promise<void> {
  const { config, mode } = PanelConfigStore.getState();
  if (!config.enabled) return;
  if (!isInteractiveMode(mode) && !(await panelShouldShow())) return;
  await postPanelCommand("toggle");
}

/**
 * The hotkey's dictation: "dictate-start" only when the desktop allows the panel, "dictate-stop"
 * always (a recording must be able to end). Nothing while the panel is off.
 */
export async function sendDictationCommand(kind: "dictate-start" | "dictate-stop"): Promise<void> {
  if (!PanelConfigStore.getState().config.enabled) return;
  if (kind === "dictate-start" && !(await panelShouldShow())) return;
  await postPanelCommand(kind);
}
