// The numbers of a scroll region: its drawn thumb, dragging the thumb, keyboard steps and the speed
// of scrolling near an edge during a drag. Pure, so each rule is tested by itself.

export interface Thumb {
  size: number;
  offset: number;
}

export const THUMB_MIN = 21;
export const EDGE_ZONE = 34;
export const EDGE_MAX_SPEED = 13;
export const PAGE_FRACTION = 0.9;
export const ARROW_STEP = 55;

/** The thumb for these sizes, or null when the content does not overflow by more than 1 px. */
export function thumbFor(clientHeight: number, scrollHeight: number, scrollTop: number): Thumb | null {
  if (scrollHeight <= clientHeight + 1) return null;
  const size = Math.max(THUMB_MIN, (clientHeight / scrollHeight) * clientHeight);
  const track = clientHeight - size;
  const range = scrollHeight - clientHeight;
  return { size, offset: range > 0 ? (scrollTop / range) * track : 0 };
}

/** The scroll top for a thumb dragged by `dy` from where it started, or null when it has no track. */
export function draggedScrollTop(startTop: number, dy: number, clientHeight: number, scrollHeight: number, thumbSize: number): number | null {
  const track = clientHeight - thumbSize;
  if (track <= 0) return null;
  return startTop + (dy * (scrollHeight - clientHeight)) / track;
}

/** Pixels per frame for a pointer at `y` over a port from `top` to `bottom` (all in one unit). */
export function edgeSpeed(y: number, top: number, bottom: number): number {
  const dTop = y - top;
  const dBottom = bottom - y;
  // `|| 0` keeps a rounded-away speed a plain 0 rather than -0.
  if (dTop < EDGE_ZONE) return -Math.round(EDGE_MAX_SPEED * (1 - dTop / EDGE_ZONE)) || 0;
  if (dBottom < EDGE_ZONE) return Math.round(EDGE_MAX_SPEED * (1 - dBottom / EDGE_ZONE));
  return 0;
}

export type KeyScroll = { by: number } | { to: "top" | "bottom" };

/** The smooth scroll a key asks for on the port, or null for keys the region leaves alone. */
export function keyScroll(key: string, clientHeight: number): KeyScroll | null {
  switch (key) {
    case "PageDown":
      return { by: PAGE_FRACTION * clientHeight };
    case "PageUp":
      return { by: -PAGE_FRACTION * clientHeight };
    case "ArrowDown":
      return { by: ARROW_STEP };
    case "ArrowUp":
      return { by: -ARROW_STEP };
    case "Home":
      return { to: "top" };
    case "End":
      return { to: "bottom" };
    default:
      return null;
  }
}

/** The scroll top that puts content offset `y` one third down the port. */
export const revealTopFor = (y: number, clientHeight: number): number => Math.max(0, y - clientHeight / 3);
