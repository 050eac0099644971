// Where a context menu goes: at the pointer, flipped to the other side of it when it would run past
// the window's edge and fits there, and kept 8 px inside the window.

export const MENU_MARGIN = 8;

/**
 * One axis: the menu's start for pointer coordinate `at`, menu length `size` and window length
 * `limit`, all in window pixels.
 */
export function placeMenuAxis(at: number, size: number, limit: number): number {
  let start = at;
  if (at + size + MENU_MARGIN > limit && at - size >= MENU_MARGIN) start = at - size;
  const last = limit - size - MENU_MARGIN;
  if (last < MENU_MARGIN) return MENU_MARGIN;
  return Math.min(last, Math.max(MENU_MARGIN, start));
}

/**
 * The menu's left and top in page units: placed in window pixels (pointer point, the menu's size
 * converted to window pixels and the window's inner size), then divided by the page scale.
 */
export function placeMenu(
  point: { x: number; y: number },
  sizeInWindowPixels: { width: number; height: number },
  windowSize: { width: number; height: number },
  scale: number,
): { left: number; top: number } {
  return {
    left: placeMenuAxis(point.x, sizeInWindowPixels.width, windowSize.width) / scale,
    top: placeMenuAxis(point.y, sizeInWindowPixels.height, windowSize.height) / scale,
  };
}
