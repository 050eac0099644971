// The main root's duties, one hook each, so a later duty (the panel bridge, hotkeys, …) is one more
// hook in MainRoot. Each starts when the root mounts and stops when it goes away; the duties that
// run once per launch claim their flag in the page's launch duties.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { getCurrentWindow } from "../../platform/window";
import { DEFAULT_CASE_ID, type Task } from "../data/records";
import { saveSetting, type Shell } from "../data/settings";
import { useStore } from "../data/store";
import { markOnboardingDone } from "../onboarding/onboardingActions";
import { scaleOfUiScale } from "../ui/pageScale";
import { useServices } from "../services/pageServices";
import { refreshWallpaperAtLaunch } from "../wallpaper/wallpaper";
import { trackWindowGeometry } from "../window/windowGeometry";
import { notifyBriefReady } from "./briefReady";
import { listedOpen } from "../tasks/ordering";
import { LAYOUTS } from "./layouts";
import { preloadViews } from "../routes/laterViews";
import { stepUiScale, zoomDirectionOf } from "./navigation";

/** The root element's skin, layout and zoom follow the settings (before the frame is painted). */
export function useDocumentAttributes(): void {
  const skin = useStore((s) => s.settings.skin);
  const shell = useStore((s) => s.settings.shell);
  const uiScale = useStore((s) => s.settings.uiScale);
  useLayoutEffect(() => {
    document.documentElement.setAttribute("data-skin", skin);
  }, [skin]);
  useLayoutEffect(() => {
    document.documentElement.setAttribute("data-shell", shell);
  }, [shell]);
  useLayoutEffect(() => {
    document.documentElement.style.setProperty("zoom", String(scaleOfUiScale(uiScale)));
  }, [uiScale]);
}

/** Ctrl with =/+, -/_ or 0 zooms the page in tens, stores it and says the new percent. */
export function useZoomKeys(): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const direction = zoomDirectionOf(event);
      if (!direction) return;
      event.preventDefault();
      const store = useStore.getState();
      const current = store.settings.uiScale;
      const next = stepUiScale(current, direction);
      if (next === current) return;
      store.setSettings({ uiScale: next });
      saveSetting("uiScale", next).catch((error) => console.error("shell: could not save the zoom", error));
      store.showToast(`Zoom ${next}%`);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}

/** A signed-in user (sync running) never sees the onboarding: it is marked done. */
export function useOnboardingDoneWhenSignedIn(): void {
  const onboardingDone = useStore((s) => s.settings.onboardingDone);
  const syncStatus = useStore((s) => s.sync.syncStatus);
  const saving = useRef(false);
  useEffect(() => {
    if (onboardingDone || syncStatus === "disabled" || saving.current) return;
    saving.current = true;
    markOnboardingDone()
      .catch((error) => console.error("shell: could not mark onboarding done", error))
      .finally(() => (saving.current = false));
  }, [onboardingDone, syncStatus]);
}

/** Open rows of a case, headings, listed subtasks and suggestions included. */
export function openRowsOf(tasks: readonly Task[], caseId: string): number {
  const listed = listedOpen(tasks);
  return tasks.reduce((n, t) => (t.caseId === caseId && listed(t) ? n + 1 : n), 0);
}

/** The longest the views' scripts wait for the page to be idle after the launch's frame. */
const VIEWS_PRELOAD_WAIT_MS = 1_000;

/** On the page's performance timeline once the frame is drawn from the loaded lists (tests, benchmarks). */
export const FRAME_READY_MARK = "vl:frame-ready";

/**
 * Once per launch: waits for the lists (loaded by the start-up), selects the active case (the
 * default case when the active one is gone) and posts the brief-ready notification. Answers whether
 * the selection is made (also when the load failed: the frame then shows empty lists).
 */
export function useInitialLoad(): boolean {
  const { lists, reminders, launchDuties } = useServices();
  const [selected, setSelected] = useState(false);
  useEffect(() => {
    if (!launchDuties.claim("initial-load")) return;
    (async () => {
      try {
        const { tasks, cases } = await lists.loadOnce();
        const { activeCaseId } = useStore.getState().settings;
        const selection = cases.some((c) => c.id === activeCaseId) ? activeCaseId : DEFAULT_CASE_ID;
        useStore.getState().setSelection({ kind: "case", id: selection });
        setSelected(true);
        if (useStore.getState().settings.wallpaperOverlay && launchDuties.claim("wallpaper"))
          void refreshWallpaperAtLaunch(tasks, activeCaseId);
        await notifyBriefReady(openRowsOf(tasks, activeCaseId), reminders, launchDuties);
      } catch (error) {
        setSelected(true);
        console.error("shell: initial load failed", error);
      }
    })();
  }, [lists, reminders, launchDuties]);
  return selected;
}

/**
 * The launch's layout: whether its script has come (`loaded`, started by the start-up with
 * preloadLayout) and whether to draw it (`shown`). At a launch that opens with the Brief, the Brief
 * is drawn first, waiting neither for the layout's script nor for the layout to be built: the layout
 * comes from the frame after the one that drew the Brief with the script at hand, or at once when
 * the Brief closes before that frame. (The golden layout draws its own briefing: it is drawn once
 * loaded, its panes once shown.) Later changes of layout draw the new one when its script has come.
 */
export function useLaunchLayout(shell: Shell): { loaded: boolean; shown: boolean } {
  const [briefFirst] = useState(() => useStore.getState().briefingOpen);
  const [loaded, setLoaded] = useState(() => LAYOUTS[shell].isLoaded());
  const [behindBrief, setBehindBrief] = useState(false);
  // A Brief closed before that frame came (the login summon closes it and hides the window, whose
  // page then paints no frame) leaves the layout nothing to wait for: it is drawn in the same commit.
  const briefingOpen = useStore((s) => s.briefingOpen);
  if (briefFirst && loaded && !behindBrief && !briefingOpen) setBehindBrief(true);
  useEffect(() => {
    if (loaded) return;
    let live = true;
    LAYOUTS[shell].preload().then(
      () => live && setLoaded(true),
      (error: unknown) => console.error("shell: could not load the layout", error),
    );
    return () => {
      live = false;
    };
  }, [loaded, shell]);
  useEffect(() => {
    if (!loaded || !briefFirst || behindBrief) return;
    // Committed with the Brief drawn: the frame callback comes before that frame is painted, a task
    // queued from it after.
    const frame = requestAnimationFrame(() => setTimeout(() => setBehindBrief(true), 0));
    return () => cancelAnimationFrame(frame);
  }, [loaded, briefFirst, behindBrief]);
  return { loaded, shown: loaded && (!briefFirst || behindBrief) };
}

/**
 * Once the launch's frame is drawn, the views that are scripts of their own are loaded when the page
 * is idle, so that showing one later does not wait for its script. (The other layout loads when it
 * is chosen: few ever switch.)
 */
export function useViewsLoadedAfter(drawn: boolean): void {
  useEffect(() => {
    if (!drawn) return;
    if (typeof requestIdleCallback === "function") {
      const idle = requestIdleCallback(preloadViews, { timeout: VIEWS_PRELOAD_WAIT_MS });
      return () => cancelIdleCallback(idle);
    }
    const timer = setTimeout(preloadViews, VIEWS_PRELOAD_WAIT_MS);
    return () => clearTimeout(timer);
  }, [drawn]);
}

/**
 * Marks FRAME_READY_MARK with the first frame that draws the layout from the loaded lists. A page
 * that is hidden before that frame (the panel's login summon hides the main window as it starts)
 * paints none until it shows again, since WebKit runs no frame callback for it: its mark comes with
 * the commit, or when it is hidden, instead.
 */
export function useFrameReadyMark(drawn: boolean): void {
  useEffect(() => {
    if (!drawn) return;
    let frame = 0;
    const mark = () => {
      document.removeEventListener("visibilitychange", markWhenHidden);
      cancelAnimationFrame(frame);
      performance.mark(FRAME_READY_MARK);
    };
    const markWhenHidden = () => {
      if (document.hidden) mark();
    };
    if (document.hidden) {
      mark();
      return;
    }
    frame = requestAnimationFrame(mark);
    document.addEventListener("visibilitychange", markWhenHidden);
    return () => {
      document.removeEventListener("visibilitychange", markWhenHidden);
      cancelAnimationFrame(frame);
    };
  }, [drawn]);
}

/** The reminder loop; tasks whose check-in came queue for the check-in card. */
export function useCheckinQueue(): { queue: Task[]; advance: () => void } {
  const { reminders } = useServices();
  const [queue, setQueue] = useState<Task[]>([]);
  useEffect(() => reminders.start((tasks) => setQueue((waiting) => [...waiting, ...tasks])), [reminders]);
  const advance = useCallback(() => setQueue((waiting) => waiting.slice(1)), []);
  return { queue, advance };
}

/** The main window's placement is remembered while the root lives. */
export function useWindowGeometryTracking(): void {
  useEffect(() => {
    try {
      return trackWindowGeometry(getCurrentWindow());
    } catch (error) {
      console.error("window: could not follow the window", error);
      return undefined;
    }
  }, []);
}
