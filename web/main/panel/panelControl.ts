// The three ways the main window makes the panel appear: the summon (at login and from the settings
// page's "Show panel"), the hotkey's toggle and the hotkey's dictation commands. The main window
// never places the panel itself: it posts a command and the panel page places itself. One
// `PanelControl` per page, among its services.
import { callProgram, COMMANDS } from "../services/program";
import { emit } from "../../platform/event";
import { isInteractiveMode, PANEL_EVENTS, type PanelCommandKind, type PanelMode } from "../../shared/panel/protocol";
import { PanelConfigStore } from "../data/panelConfigStore";

/** How long the login summon waits for the panel to report itself on screen. */
export const SUMMON_WAIT_MS = 2_000;

type ModeWaiter = (mode: PanelMode) => void;

/** Posts one command to the panel; resolves once the event was emitted, rejects with the bus's error. */
export async function postPanelCommand(kind: PanelCommandKind): Promise<void> {
  await emit(PANEL_EVENTS.command, { kind });
}

/** Whether the desktop allows the panel now (false during full-screen or quiet time). Rejects with the native text. */
export const panelShouldShow = (): Promise<boolean> => callProgram(COMMANDS.panelShouldShow);

export interface PanelControl {
  /** Whether a summon waits for the panel (a panel that announces itself meanwhile is sent it again). */
  isSummonPending(): boolean;
  /** Hands a mode the panel reported to every waiter. */
  notifyModeWaiters(mode: PanelMode): void;
  /** True at the first reported mode other than "hidden" ("dot" counts), false after `ms`. */
  waitForPanelMode(ms: number): Promise<boolean>;
  /**
   * Summons the panel and answers whether it came on screen within 2 s. False at once while the
   * panel is off or the desktop does not allow it; any failure is logged and answers false.
   */
  summonPanelAtLogin(): Promise<boolean>;
  /**
   * A hotkey tap: puts an open panel away at once; otherwise posts "toggle" only when the desktop
   * allows the panel. Nothing while the panel is off. A failing query rejects (the caller does not
   * catch it: the crash log records it).
   */
  togglePanel(): Promise<void>;
  /**
   * The hotkey's dictation: "dictate-start" only when the desktop allows the panel, "dictate-stop"
   * always (a recording must be able to end). Nothing while the panel is off.
   */
  sendDictationCommand(kind: "dictate-start" | "dictate-stop"): Promise<void>;
}

declare module "../services/pageServices" {
  interface PageServices {
    panelControl: PanelControl;
  }
}

export function createPanelControl(): PanelControl {
  // A summon is pending from its post until its wait ended; each "mode" report calls every waiter.
  let summonPending = false;
  const modeWaiters = new Set<ModeWaiter>();

  const waitForPanelMode = (ms: number): Promise<boolean> =>
    new Promise((resolve) => {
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

  return {
    isSummonPending: () => summonPending,
    notifyModeWaiters(mode) {
      // Over a copy: waiters remove themselves.
      for (const waiter of [...modeWaiters]) waiter(mode);
    },
    waitForPanelMode,
    async summonPanelAtLogin() {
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
    },
    async togglePanel() {
      const { config, mode } = PanelConfigStore.getState();
      if (!config.enabled) return;
      if (!isInteractiveMode(mode) && !(await panelShouldShow())) return;
      await postPanelCommand("toggle");
    },
    async sendDictationCommand(kind) {
      if (!PanelConfigStore.getState().config.enabled) return;
      if (kind === "dictate-start" && !(await panelShouldShow())) return;
      await postPanelCommand(kind);
    },
  };
}
