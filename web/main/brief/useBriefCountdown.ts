// The Brief's auto-close: a 21 s countdown that any sign of attention holds, then a 340 ms closing
// animation before the store's `briefingOpen` turns false.
import { useCallback, useEffect, useRef, useState } from "react";
import { useStore } from "../data/store";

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

  useEffect(() => {
    if (counting) timers.current.push(setTimeout(close, BRIEF_AUTO_CLOSE_MS));
  }, [counting, close]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => (event.key === "Escape" ? close() : hold());
    globalThis.addEventListener("keydown", onKey);
    return () => {
      globalThis.removeEventListener("keydown", onKey);
      clearTimers();
    };
  }, [close, hold, clearTimers]);

  return { closing, counting, close, hold };
}
