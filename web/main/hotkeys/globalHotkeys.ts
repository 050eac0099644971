// The panel's global hotkeys in the main window: registers the configured chords whenever they (or
// whether the panel is on) change, tells the user about chords another program holds, and turns
// presses and releases into panel commands. One `GlobalHotkeys` per page, among its services.
import { PanelConfigStore } from "../data/panelConfigStore";
import { useStore } from "../data/store";
import type { PanelControl } from "../panel/panelControl";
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
import { HotkeyRegistrar, hotkeyToastText, type HotkeyKeyState, type ShortcutService } from "./registrar";

/** The platform's global-shortcut service, loaded when first needed. */
const platformShortcuts: ShortcutService = {
  async register(chord, onState) {
    const shortcuts = await import("../../platform/globalShortcut");
    await shortcuts.register(chord, (event) => onState(event.state));
  },
  async unregister(chord) {
    const shortcuts = await import("../../platform/globalShortcut");
    await shortcuts.unregister(chord);
  },
};

export interface GlobalHotkeys {
  /**
   * Applies the hotkeys once the configuration has loaded and again whenever its `hotkeys` or
   * `enabled` change. Answers a function that stops following the configuration (registrations stay).
   */
  start(): () => void;
  /** What the service's callback does with each press, release or unknown event of a registered chord. */
  onHotkeyState(state: HotkeyKeyState): void;
}

declare module "../services/pageServices" {
  interface PageServices {
    hotkeys: GlobalHotkeys;
  }
}

// Timers of the main page keep running while its window is hidden (the platform turns off WebKit's
// throttling of hidden pages), which the 250 ms and 300 ms decisions rely on.
const now = () => performance.now();

export function createGlobalHotkeys(panel: PanelControl): GlobalHotkeys {
  // Page-life state: one registrar (registrations live until the process ends or the page reloads),
  // the machine with its one wake-up timer, and the press edge used while dictation is off.
  let registrar: HotkeyRegistrar | null = null;
  let machine: HotkeyState = INITIAL_HOTKEY_STATE;
  let wakeUp: ReturnType<typeof setTimeout> | null = null;
  let edge = INITIAL_PRESS_EDGE;

  async function perform(actions: readonly HotkeyAction[]): Promise<void> {
    // A failing desktop query rejects here on purpose: the crash log records it.
    for (const action of actions) {
      if (action === "panel-toggle") await panel.togglePanel();
      else await panel.sendDictationCommand(action);
    }
  }

  function driveHotkeyMachine(event: HotkeyEvent): void {
    const step = hotkeyStep(machine, event);
    machine = step.state;
    void perform(step.actions);
    if (wakeUp !== null) clearTimeout(wakeUp);
    wakeUp = null;
    if (step.waitUntil !== null) {
      wakeUp = setTimeout(() => {
        wakeUp = null;
        driveHotkeyMachine({ type: "tick", at: now() });
      }, Math.max(0, step.waitUntil - now()));
    }
  }

  function onHotkeyState(state: HotkeyKeyState): void {
    const { config, mode } = PanelConfigStore.getState();
    if (state === "unknown") {
      void panel.togglePanel();
      return;
    }
    const at = now();
    if (!config.dictation) {
      const result = pressEdge(edge, state, at);
      edge = result.edge;
      if (result.counts) void panel.togglePanel();
      return;
    }
    machine = syncDictation(machine, mode === "listening" || mode === "transcribing");
    driveHotkeyMachine({ type: state, at });
  }

  /** Registers `chords` (none while the panel is off), records the refused ones and toasts about them. */
  async function applyHotkeys(chords: readonly string[]): Promise<void> {
    registrar ??= new HotkeyRegistrar(platformShortcuts);
    const outcome = await registrar.apply(chords, onHotkeyState);
    PanelConfigStore.getState().setRejectedHotkeys(outcome.failed);
    const toast = hotkeyToastText(outcome);
    if (toast !== null) useStore.getState().showToast(toast);
  }

  return {
    start() {
      let applied: string | null = null;
      const follow = () => {
        const { loaded, config } = PanelConfigStore.getState();
        if (!loaded) return;
        const chords = config.enabled ? config.hotkeys : [];
        const key = JSON.stringify(chords);
        if (key === applied) return;
        applied = key;
        void applyHotkeys(chords);
      };
      follow();
      return PanelConfigStore.subscribe(follow);
    },
    onHotkeyState,
  };
}
