// The panel at login: once per page life, when the panel configuration has loaded, a panel that is
// on, set to come up at login, for a user who finished onboarding, is summoned; when it comes on
// screen the Brief closes and the main window hides, so the day starts in the panel. The decision
// uses the values current when the configuration loaded: finishing onboarding later in the same
// launch does not summon. One `LoginSummon` per page, among its services.
import { PanelConfigStore } from "../data/panelConfigStore";
import { useStore } from "../data/store";
import type { PanelControl } from "./panelControl";

export interface LoginSummon {
  /**
   * Takes the login decision as soon as the configuration has loaded (at once when it already has).
   * Answers a function that stops waiting; a decision taken stays taken for the page's life.
   */
  start(): () => void;
}

declare module "../services/pageServices" {
  interface PageServices {
    loginSummon: LoginSummon;
  }
}

async function summonAtLogin(panel: PanelControl): Promise<void> {
  const { enabled, onLogin } = PanelConfigStore.getState().config;
  if (!enabled || !onLogin || !useStore.getState().settings.onboardingDone) return;
  if (!(await panel.summonPanelAtLogin())) return;
  useStore.getState().setBriefingOpen(false);
  try {
    const { getCurrentWindow } = await import("../../platform/window");
    await getCurrentWindow().hide();
  } catch (error) {
    console.error("panel: could not hide the main window", error);
  }
}

export function createLoginSummon(panel: PanelControl): LoginSummon {
  let decided = false;
  return {
    start() {
      const decide = (): boolean => {
        if (decided) return true;
        if (!PanelConfigStore.getState().loaded) return false;
        decided = true;
        void summonAtLogin(panel);
        return true;
      };
      if (decide()) return () => {};
      const stop = PanelConfigStore.subscribe(() => {
        if (decide()) stop();
      });
      return stop;
    },
  };
}
