// Where a surface opens from, in page units (the CSS pixels of the unzoomed page that positioned
// elements use), and the window's size in the same units.
//
// The page is zoomed by the uiScale setting (CSS zoom on the root). In this engine an element's
// bounding box already answers page units while the window's inner size answers window pixels, so
// the two are converted differently: the window by the root's zoom, a bounding box by the factor
// measured between the body's box and its layout width (1 here; an engine that answered zoomed
// boxes would give the zoom).
import type { MorphActivation, Rect, Size } from "./morphLogic";

export interface MorphAnchor {
  /** The opening element's box in page units, each value held to six decimals. */
  rect: Rect;
  element: HTMLElement | null;
  activation: MorphActivation;
}

/** The root's zoom (computed, or its inline style), when finite and above 0; else 1. */
export function pageZoom(): number {
  const root = document.documentElement;
  const computed = parseFloat(getComputedStyle(root).getPropertyValue("zoom"));
  if (Number.isFinite(computed) && computed > 0) return computed;
  const inline = parseFloat(root.style.getPropertyValue("zoom"));
  return Number.isFinite(inline) && inline > 0 ? inline : 1;
}

/** The window's inner size in page units. */
export function windowSize(): Size {
  const zoom = pageZoom();
  return { width: window.innerWidth / zoom, height: window.innerHeight / zoom };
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
export function anchorFrom(element: HTMLElement | null, activation: MorphActivation): MorphAnchor {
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
