// The Brief's auto-close: a 21 s countdown that any sign of attention holds, then a 340 ms closing
// animation before the store's `briefingOpen` turns false. On a first launch the onboarding covers
// the Brief: the countdown waits until it is gone (a Brief that closed unseen would be lost for the
// whole launch), and the keys typed into the onboarding are not attention to the Brief.
import { useCallback, useEffect, useRef, useState } from "react";
import { needsOnboarding, useStore } from "../data/store";

export const BRIEF_AUTO_CLOSE_MS = 21_000;
export const BRIEF_CLOSING_MS = 340;

export interface BriefCountdown {
  closing: boolean;
  counting: boolean;
  /** Starts the closing animation and closes the Brief after it; only the first call counts. */
  close: () => void;
  /** Stops the countdown; the Brief then stays until closed by hand. */
  hold: () => void;
}

export function useBriefCountdown(autoClose: boolean): BriefCountdown {
  const covered = useStore((s) => needsOnboarding(s.settingsLoadFailed, s.settings.onboardingDone, s.sync.syncStatus));
  const [closing, setClosing] = useState(false);
  const [counting, setCounting] = useState(autoClose);
  const closed = useRef(false);
  const countingRef = useRef(autoClose);
  const timers = useRef<ReturnType<typeof setTimeout>[]>([]);

  const clearTimers = useCallback(() => {
    for (const t of timers.current) clearTimeout(t);
    timers.current = [];
  }, []);

  const close = useCallback(() => {
    if (closed.current) return;
    closed.current = true;
    clearTimers();
    countingRef.current = false;
    setCounting(false);
    setClosing(true);
    timers.current.push(setTimeout(() => useStore.getState().setBriefingOpen(false), BRIEF_CLOSING_MS));
  }, [clearTimers]);

  const hold = useCallback(() => {
    if (closed.current || !countingRef.current) return;
    clearTimers();
    countingRef.current = false;
    setCounting(false);
  }, [clearTimers]);

  const running = counting && !covered;
  useEffect(() => {
    if (running) timers.current.push(setTimeout(close, BRIEF_AUTO_CLOSE_MS));
  }, [running, close]);

  useEffect(() => {
    if (covered) return;
    const onKey = (event: KeyboardEvent) => (event.key === "Escape" ? close() : hold());
    globalThis.addEventListener("keydown", onKey);
    return () => globalThis.removeEventListener("keydown", onKey);
  }, [covered, close, hold]);

  useEffect(() => clearTimers, [clearTimers]);

  return { closing, counting: running, close, hold };
}
