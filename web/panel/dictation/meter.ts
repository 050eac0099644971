// The numbers the dictation surfaces draw: the listening meter's nine bars and the offered model's size.

/** A number clamped into 0..1; anything not finite reads 0. */
export const unitFraction = (value: unknown): number =>
  typeof value === "number" && Number.isFinite(value) ? Math.min(1, Math.max(0, value)) : 0;

export const METER_BARS = 9;
/** No bar is drawn lower than this, so the meter never vanishes. */
export const METER_FLOOR = 0.12;

/** Nine bar heights (0..1) for a level: the middle bar is the level, the outer ones a fifth of it. */
export function levelBars(level: unknown): number[] {
  const l = unitFraction(level);
  return Array.from({ length: METER_BARS }, (_, i) => Math.max(METER_FLOOR, l * (1 - Math.abs(i - 4) / 5)));
}

/** "78 MB" or "1.5 GB" (decimal units); empty for a size that is not a positive number. */
export function modelSizeText(bytes: unknown): string {
  if (typeof bytes !== "number" || !(bytes > 0) || !Number.isFinite(bytes)) return "";
  const megabytes = bytes / 1_000_000;
  if (megabytes >= 1000) return `${(megabytes / 1000).toFixed(1)} GB`;
  return `${Math.round(megabytes)} MB`;
}
