// The Brief's countdown bar: it runs down from full width to nothing over the countdown. It moves in
// five steps a second, set from a timer, rather than as an animation the page redraws every frame:
// the page is drawn without GPU compositing, and every frame of a running animation costs both the
// web process and the program CPU time and wake-ups for a bar that moves a pixel.
import { useEffect, useRef } from "react";

export const COUNTDOWN_STEP_MS = 200;

export function CountdownBar({ durationMs }: { durationMs: number }) {
  const bar = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const start = performance.now();
    const step = () => {
      const left = Math.max(0, 1 - (performance.now() - start) / durationMs);
      if (bar.current) bar.current.style.transform = `scaleX(${left})`;
      if (left === 0) clearInterval(timer);
    };
    const timer = setInterval(step, COUNTDOWN_STEP_MS);
    return () => clearInterval(timer);
  }, [durationMs]);
  return <div ref={bar} className="vl-brief-timer" style={{ transform: "scaleX(1)" }} />;
}
