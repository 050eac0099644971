// The root of the main window's interface. It draws the layout the settings choose (layouts.tsx:
// the classic frame with the Brief over it while it is open, or the golden layout), places the
// overlays above it (check-in, the update pill, onboarding, tour, toasts) and
// runs the page's duties, one hook each (the panel bridge with the login summon, the window's
// placement, the hotkeys, the title bar's colours, and those of rootDuties.ts): a new duty is one
// more line in the list below.
import { useCallback } from "react";
import { BriefScreen } from "../brief/BriefScreen";
import { useGlobalHotkeys } from "../hotkeys/useGlobalHotkeys";
import { usePanelBridge } from "../panel/usePanelBridge";
import { needsOnboarding, useStore } from "../data/store";
import { OnboardingOverlay } from "../onboarding/OnboardingOverlay";
import { CheckinOverlay } from "../reminders/CheckinOverlay";
import { TutorialTour } from "../tutorial/TutorialTour";
import { useTitlebarColors } from "../skins/useTitlebarColors";
import { ToastHost } from "../ui/ToastHost";
import { UpdateOverlay } from "../updates/UpdateOverlay";
import { LAYOUTS } from "./layouts";
import {
  useCheckinQueue,
  useDocumentAttributes,
  useFrameReadyMark,
  useInitialLoad,
  useLaunchLayout,
  useOnboardingDoneWhenSignedIn,
  useViewsLoadedAfter,
  useWindowGeometryTracking,
  useZoomKeys,
} from "./rootDuties";
import "./shell.css";

export function MainRoot() {
  usePanelBridge();
  useWindowGeometryTracking();
  useGlobalHotkeys();
  useDocumentAttributes();
  useTitlebarColors();
  useOnboardingDoneWhenSignedIn();
  const shell = useStore((s) => s.settings.shell);
  const selected = useInitialLoad();
  const layout = useLaunchLayout(shell);
  useFrameReadyMark(selected && layout.shown);
  useViewsLoadedAfter(selected && layout.shown);
  const checkins = useCheckinQueue();
  useZoomKeys();

  const briefingOpen = useStore((s) => s.briefingOpen);
  const showOnboarding = useStore((s) => needsOnboarding(s.settingsLoadFailed, s.settings.onboardingDone, s.sync.syncStatus));
  const showTour = useStore(
    (s) => s.settings.shell === "classic" && (s.tutorialOpen || (!s.settings.tutorialDone && s.settings.onboardingDone && !s.briefingOpen)),
  );
  const closeTour = useCallback(() => useStore.getState().setTutorialOpen(false), []);

  return (
    <>
      {shell === "golden" ? (
        // The golden layout draws its own login briefing, before its panes.
        <div className="vl-shell-golden">{layout.loaded ? <LAYOUTS.golden panesShown={layout.shown} /> : null}</div>
      ) : (
        <div className="vl-shell">
          {layout.shown ? <LAYOUTS.classic /> : null}
          {briefingOpen ? <BriefScreen /> : null}
        </div>
      )}
      <CheckinOverlay queue={checkins.queue} advance={checkins.advance} />
      <UpdateOverlay />
      {showOnboarding ? <OnboardingOverlay /> : null}
      {showTour ? <TutorialTour onClose={closeTour} /> : null}
      <ToastHost />
    </>
  );
}
