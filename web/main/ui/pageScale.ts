// The page is zoomed by the user's interface scale (CSS `zoom` = uiScale / 100 on the document
// element). In this web view that splits the page's numbers into two units:
//   - page units: getBoundingClientRect, element sizes, scrollTop, and the left/top/width/height
//     that a style sets;
//   - window pixels: a pointer event's clientX/clientY, innerWidth/innerHeight and the root's
//     clientWidth/clientHeight.
// Code that compares or mixes the two converts through these helpers, so every comparison is made
// in one unit.

/** The page's zoom factor: the document element's zoom when it is a finite number above 0, else 1. */
export function pageScale(root: HTMLElement = document.documentElement): number {
  const inline = parseFloat(root.style.getPropertyValue("zoom"));
  if (Number.isFinite(inline) && inline > 0) return inline;
  const computed = parseFloat(getComputedStyle(root).getPropertyValue("zoom"));
  return Number.isFinite(computed) && computed > 0 ? computed : 1;
}

/** The zoom factor of a uiScale percent. */
export const scaleOfUiScale = (uiScale: number): number => uiScale / 100;

/** A length in window pixels expressed in page units. */
export const toPageUnits = (windowPx: number, scale: number): number => windowPx / scale;

/** A length in page units expressed in window pixels. */
export const toWindowPixels = (pageUnits: number, scale: number): number => pageUnits * scale;

/** The window's inner size in page units (what a fixed element's left/top can reach). */
export function viewportInPageUnits(scale: number): { width: number; height: number } {
  return { width: innerWidth / scale, height: innerHeight / scale };
}

/** A point in window pixels (for a menu) below the middle of an element. */
export function pointBelowCentre(element: Element, scale: number): { x: number; y: number } {
  const r = element.getBoundingClientRect();
  return { x: toWindowPixels(r.left + r.width / 2, scale), y: toWindowPixels(r.bottom, scale) };
}
