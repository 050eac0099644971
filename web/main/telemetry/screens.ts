// Time spent per screen: a screen_view event each time the user leaves a screen, the window is
// hidden or the page unloads.
import { useStore, type MainState } from "../data/store";
import { MAX_SCREEN_DURATION_MS } from "./constants";

/** "briefing" while the Brief is open; "case-<view>" for a case; else the selection's kind. */
export function currentScreen(state: Pick<MainState, "briefingOpen" | "selection" | "mainView"> = useStore.getState()): string {
  if (state.briefingOpen) return "briefing";
  if (state.selection.kind === "case") return `case-${state.mainView}`;
  return state.selection.kind;
}

/** Milliseconds between two times, whole, held within 0 to 4 hours; 0 when either is not finite. */
export function clampDuration(startMs: number, endMs: number): number {
  if (!Number.isFinite(startMs) || !Number.isFinite(endMs)) return 0;
  return Math.min(MAX_SCREEN_DURATION_MS, Math.max(0, Math.round(endMs - startMs)));
}

export interface ScreenTrackingDeps {
  track: (name: string, props: Record<string, unknown>) => void;
  flush: () => void;
  now?: () => number;
}

/** Starts the tracker on the main store and the page's visibility; returns its stop function. */
export function startScreenTracking(deps: ScreenTrackingDeps): () => void {
  const now = deps.now ?? (() => Date.now());
  let screen = currentScreen();
  let since = now();
  let visible = document.visibilityState !== "hidden";

  const emit = () => {
    if (visible && screen !== "") deps.track("screen_view", { screen, duration_ms: clampDuration(since, now()) });
  };
  const unsubscribe = useStore.subscribe((state) => {
    const next = currentScreen(state);
    if (next === screen) return;
    emit();
    screen = next;
    since = now();
  });
  const onVisibility = () => {
    if (document.visibilityState === "hidden") {
      emit();
      visible = false;
      deps.flush();
    } else {
      visible = true;
      since = now();
    }
  };
  const onUnload = () => {
    emit();
    deps.flush();
  };
  document.addEventListener("visibilitychange", onVisibility);
  globalThis.addEventListener("beforeunload", onUnload);
  return () => {
    emit();
    unsubscribe();
    document.removeEventListener("visibilitychange", onVisibility);
    globalThis.removeEventListener("beforeunload", onUnload);
  };
}
