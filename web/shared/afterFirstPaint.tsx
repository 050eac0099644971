// Runs a callback once the first frame showing its children has reached the screen.
import { useEffect, useRef, type ReactNode } from "react";

/** Calls `then` once, after the frame that first shows the calling component has been painted. */
export function useAfterFirstPaint(then: () => void): void {
  const callback = useRef(then);
  useEffect(() => {
    // The effect runs once the first render is committed; the frame callback comes before that
    // frame is painted, and a task queued from it after.
    const frame = requestAnimationFrame(() => setTimeout(() => callback.current(), 0));
    return () => cancelAnimationFrame(frame);
  }, []);
}

export function AfterFirstPaint({ then, children }: { then: () => void; children: ReactNode }) {
  useAfterFirstPaint(then);
  return children;
}
