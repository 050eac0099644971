// The root of the main window's interface. It lays out the shell the settings choose (the classic
// frame: sidebar, the destination area with its view tabs, the case's rail, the Brief while it is
// open), places the overlays above it (check-in, the update pill, onboarding, tour, toasts) and
// runs the page's duties, one hook each (the panel bridge with the login summon, the window's
// placement, the hotkeys, the title bar's colours, and those of rootDuties.ts): a new duty is one
// more line in the list below.
import { useCallback, useState } from "react";
import { BriefScreen } from "../brief/BriefScreen";
import { useGlobalHotkeys } from "../hotkeys/useGlobalHotkeys";
import { usePanelBridge } from "../panel/usePanelBridge";
import type { Task } from "../data/records";
import { useStore } from "../data/store";
import { OnboardingOverlay } from "../onboarding/OnboardingOverlay";
import { CheckinOverlay } from "../reminders/CheckinOverlay";
import { TutorialTour } from "../tutorial/TutorialTour";
import type { MorphAnchor } from "../ui/morphAnchor";
import { useTitlebarColors } from "../skins/useTitlebarColors";
import { ToastHost } from "../ui/ToastHost";
import { UpdateOverlay } from "../updates/UpdateOverlay";
import { DestinationEntrance } from "./DestinationEntrance";
import { destinationKey, effectiveView, needsOnboarding } from "./navigation";
import {
  useCheckinQueue,
  useDocumentAttributes,
  useFrameReadyMark,
  useInitialLoad,
  useLayoutAfterBrief,
  useOnboardingDoneWhenSignedIn,
  useViewsLoadedAfter,
  useWindowGeometryTracking,
  useZoomKeys,
} from "./rootDuties";
import { destinationContent, ROUTES } from "./routes";
import { ClassicSidebar } from "./sidebar/ClassicSidebar";
import { ViewToolbar } from "./ViewToolbar";
import "./shell.css";

export function MainRoot() {
  usePanelBridge();
  useWindowGeometryTracking();
  useGlobalHotkeys();
  useDocumentAttributes();
  useTitlebarColors();
  useOnboardingDoneWhenSignedIn();
  const selected = useInitialLoad();
  const layoutShown = useLayoutAfterBrief();
  useFrameReadyMark(selected && layoutShown);
  useViewsLoadedAfter(selected && layoutShown);
  const checkins = useCheckinQueue();
  useZoomKeys();

  const shell = useStore((s) => s.settings.shell);
  const briefingOpen = useStore((s) => s.briefingOpen);
  const showOnboarding = useStore((s) => needsOnboarding(s.settingsLoadFailed, s.settings.onboardingDone, s.sync.syncStatus));
  const showTour = useStore(
    (s) => s.settings.shell === "classic" && (s.tutorialOpen || (!s.settings.tutorialDone && s.settings.onboardingDone && !s.briefingOpen)),
  );
  const closeTour = useCallback(() => useStore.getState().setTutorialOpen(false), []);

  return (
    <>
      {shell === "golden" ? (
        // The golden layout draws its own login briefing.
        <div className="vl-shell-golden">{ROUTES.golden({ layoutShown })}</div>
      ) : (
        <div className="vl-shell">
          {layoutShown ? <ClassicFrame /> : null}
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

function ClassicFrame() {
  const selection = useStore((s) => s.selection);
  const view = useStore((s) => effectiveView(s.mainView, s.settings.chatCapture, s.settings.matrixEnabled));
  const [projectAnchor, setProjectAnchor] = useState<MorphAnchor | null>(null);
  const openProject = useCallback((task: Task, anchor: MorphAnchor) => {
    setProjectAnchor(anchor);
    const store = useStore.getState();
    store.setSelectedTaskId(task.id);
    store.setProjectTaskId(task.id);
  }, []);
  const isCase = selection.kind === "case";
  const viewKey = destinationKey(selection, view);

  return (
    <>
      <ClassicSidebar />
      <main className="vl-main">
        {isCase ? <ViewToolbar /> : null}
        <DestinationEntrance viewKey={viewKey}>{destinationContent(selection, view, openProject)}</DestinationEntrance>
      </main>
      {isCase ? ROUTES.rail({ caseId: selection.id ?? "", openProject, projectAnchor }) : null}
    </>
  );
}
