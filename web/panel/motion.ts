// Reduced motion as the stylesheet states it: under the reduced-motion preference every motion
// duration of the root is 1ms, and the page's springs and window tweens then jump to their end.

export type MotionProperty = "--vl-motion-unfold" | "--vl-motion-enter" | "--vl-motion-press";

/** A CSS time in milliseconds (".21s" is 210, "80ms" is 80), or null when it is not one. */
export function cssTimeMs(text: string): number | null {
  const m = /^\s*([0-9]*\.?[0-9]+)(ms|s)\s*$/i.exec(text);
  if (!m) return null;
  const n = Number(m[1]);
  return m[2].toLowerCase() === "s" ? n * 1000 : n;
}

/** Whether the root's `property` says motion is reduced (a duration of at most 1 ms). */
export function isMotionReduced(property: MotionProperty): boolean {
  const value = getComputedStyle(document.documentElement).getPropertyValue(property);
  const ms = cssTimeMs(value);
  return ms !== null && ms <= 1;
}
