// Where a surface opens from (`MorphAnchor`, in page units: the CSS pixels of the unzoomed page
// that positioned elements use), and the window's size in the same units.
//
// The page is zoomed by the uiScale setting (CSS zoom on the root). In this engine an element's
// bounding box already answers page units while the window's inner size answers window pixels, so
// the two are converted differently: the window by the page scale, a bounding box by the factor
// measured between the body's box and its layout width (1 here; an engine that answered zoomed
// boxes would give the zoom), never by the zoom itself, which would divide twice here.
import type { MorphAnchor } from "../ui/morphAnchor";
import { pageScale, viewportInPageUnits } from "../ui/pageScale";
import type { MorphActivation, Rect, Size } from "./morphLogic";

/** The window's inner size in page units. */
export function windowSize(): Size {
  return viewportInPageUnits(pageScale());
}

/** How much larger bounding boxes answer than page units (measured; 1 when it cannot be). */
export function boxScale(): number {
  const body = document.body;
  const layout = body?.offsetWidth ?? 0;
  const box = body?.getBoundingClientRect().width ?? 0;
  return layout > 0 && box > 0 ? box / layout : 1;
}

const sixDecimals = (n: number) => Math.round(n * 1e6) / 1e6;

/** An element's current box in page units. */
export function pageRect(element: Element): Rect {
  const box = element.getBoundingClientRect();
  const scale = boxScale();
  return {
    x: sixDecimals(box.left / scale),
    y: sixDecimals(box.top / scale),
    width: sixDecimals(box.width / scale),
    height: sixDecimals(box.height / scale),
  };
}

/** An anchor at `element` (a zero rectangle without one). */
export function anchorFrom(element: Element | null, activation: MorphActivation): MorphAnchor {
  return { rect: element ? pageRect(element) : { x: 0, y: 0, width: 0, height: 0 }, element, activation };
}

/** How a click came: from the keyboard (Enter or Space on a button gives detail 0) or the pointer. */
export function activationOf(event: { detail: number }): MorphActivation {
  return event.detail === 0 ? "keyboard" : "pointer";
}

/** Whether the page's origin-morph motion is on (the style sheet switches it off under reduced motion). */
export function morphMotionOn(): boolean {
  return getComputedStyle(document.documentElement).getPropertyValue("--vl-motion-origin-morph-enabled").trim() !== "0";
}
