// The panel at login: once per page life, when the panel configuration has loaded, a panel that is
// on, set to come up at login, for a user who finished onboarding, is summoned; when it comes on
// screen the Brief closes and the main window hides, so the day starts in the panel. The decision
// uses the values current when the configuration loaded: finishing onboarding later in the same
// launch does not summon.
import { PanelConfigStore } from "../data/panelConfigStore";
import { useStore } from "../data/store";
import { summonPanelAtLogin } from "./panelControl";

let decided = false;

async function summonAtLogin(): Promise<void> {
  const { enabled, onLogin } = PanelConfigStore.getState().config;
  if (!enabled || !onLogin || !useStore.getState().settings.onboardingDone) return;
  if (!(await summonPanelAtLogin())) return;
  useStore.getState().setBriefingOpen(false);
  try {
    const { getCurrentWindow } = await import("../../platform/window");
    await getCurrentWindow().hide();
  } catch (error) {
    console.error("panel: could not hide the main window", error);
  }
}

/**
 * Takes the login decision as soon as the configuration has loaded (at once when it already has).
 * Answers a function that stops waiting; a decision taken stays taken for the page's life.
 */
export function startLoginSummon(): () => void {
  const decide = (): boolean => {
    if (decided) return true;
    if (!PanelConfigStore.getState().loaded) return false;
    decided = true;
    void summonAtLogin();
    return true;
  };
  if (decide()) return () => {};
  const stop = PanelConfigStore.subscribe(() => {
    if (decide()) stop();
  });
  return stop;
}
