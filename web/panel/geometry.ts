// The panel's sizes and where it goes. Sizes are CSS pixels; rectangles and positions are physical
// pixels (the page converts with the window's scale factor; the back end never scales). Rounding
// takes halves upward, toward positive infinity (`Math.round`), also for the negative coordinates
// of monitors left of or above the primary one.
import { clampCardWidth, clampNoteSize } from "../shared/panel/config";
import type { PanelMode, PanelSurface, PanelZone } from "../shared/panel/protocol";

export interface PanelRect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface Point {
  x: number;
  y: number;
}

export interface Size {
  w: number;
  h: number;
}

export const ZERO_RECT: Readonly<PanelRect> = Object.freeze({ x: 0, y: 0, w: 0, h: 0 });

/** The dot's side, CSS pixels. Stored positions are the top-left of such a dot. */
export const DOT_SIZE = 28;
/** How far the zone anchors sit inside the work area's edges, physical pixels (not scaled). */
export const ZONE_INSET = 13;
/** How much of a loosely clamped panel stays inside the work area on each axis. */
export const LOOSE_KEEP = 13;

/** The brief card's layout numbers, CSS pixels; the stylesheet lays the card out with the same. */
export const CARD_LAYOUT = {
  border: 1,
  pad: 21,
  rule: 13,
  gap: 13,
  row: 21,
  rowGap: 8,
  empty: 79,
  actions: 34,
  footGap: 8,
  footLine: 14,
} as const;

/** The card's custom properties, written on the root element at page start. */
export const CARD_PROPERTIES: Readonly<Record<string, number>> = {
  "--vl-card-pad": CARD_LAYOUT.pad,
  "--vl-card-gap": CARD_LAYOUT.gap,
  "--vl-card-rule": CARD_LAYOUT.rule,
  "--vl-card-row": CARD_LAYOUT.row,
  "--vl-card-row-gap": CARD_LAYOUT.rowGap,
  "--vl-card-empty": CARD_LAYOUT.empty,
  "--vl-card-actions": CARD_LAYOUT.actions,
  "--vl-card-foot-gap": CARD_LAYOUT.footGap,
  "--vl-card-foot-line": CARD_LAYOUT.footLine,
};

/** The brief card's height for the rows it shows (none shows the 79-pixel empty block). */
export function cardHeightFor(rows: number): number {
  const c = CARD_LAYOUT;
  const block = rows > 0 ? rows * c.row + (rows - 1) * c.rowGap : c.empty;
  return 2 * c.border + 2 * c.pad + c.rule + c.gap + block + c.gap + c.actions + c.footGap + c.footLine;
}

const NOTE_SIZES: readonly Size[] = [
  { w: 380, h: 300 },
  { w: 520, h: 420 },
  { w: 680, h: 560 },
];

/** What the panel's layout depends on. */
export interface PanelLayout {
  mode: PanelMode;
  zone: PanelZone;
  surface: PanelSurface;
  /** The rows the brief card shows (not the snapshot's length). */
  rows: number;
  cardW: number;
  noteSize: number;
}

/** The window's size for a layout, CSS pixels. */
export function panelSizeFor({ mode, zone, surface, rows, cardW, noteSize }: PanelLayout): Size {
  switch (mode) {
    case "hidden":
    case "dot":
      return { w: DOT_SIZE, h: DOT_SIZE };
    case "rail":
      // Three 34-pixel buttons, two 13-pixel gaps, 8 padding and 1 border on each side.
      return zone === "left" || zone === "right" ? { w: 52, h: 146 } : { w: 146, h: 52 };
    case "listening":
    case "transcribing":
      return { w: 200, h: 56 };
    case "receipt":
      return { w: 320, h: 140 };
    case "glance":
    case "active":
      if (surface === "transcript") return { w: 377, h: 220 };
      if (surface === "setup") return { w: 377, h: 200 };
      if (surface === "note") return { ...NOTE_SIZES[clampNoteSize(noteSize)] };
      return { w: clampCardWidth(cardW), h: cardHeightFor(rows) };
  }
}

/** The anchor of a zone: 13 pixels inside the middle of that edge of the work area. */
export function zoneAnchor(zone: PanelZone, work: PanelRect): Point {
  const cx = work.x + Math.round(work.w / 2);
  const cy = work.y + Math.round(work.h / 2);
  switch (zone) {
    case "top":
      return { x: cx, y: work.y + ZONE_INSET };
    case "left":
      return { x: work.x + ZONE_INSET, y: cy };
    case "right":
      return { x: work.x + work.w - ZONE_INSET, y: cy };
    default:
      return { x: cx, y: work.y + work.h - ZONE_INSET };
  }
}

/** Wholly inside the work area; a panel larger than it sits at its left or top edge. */
const clampWhole = (p: Point, work: PanelRect, size: Size): Point => ({
  x: Math.max(work.x, Math.min(p.x, work.x + work.w - size.w)),
  y: Math.max(work.y, Math.min(p.y, work.y + work.h - size.h)),
});

/** At least 13 pixels of the panel (all of it, when smaller) stay inside the work area on each axis. */
export function clampLoose(p: Point, work: PanelRect, size: Size): Point {
  const a = Math.min(LOOSE_KEEP, size.w);
  const b = Math.min(LOOSE_KEEP, size.h);
  return {
    x: Math.max(work.x - (size.w - a), Math.min(p.x, work.x + work.w - a)),
    y: Math.max(work.y - (size.h - b), Math.min(p.y, work.y + work.h - b)),
  };
}

const isFinitePoint = (p: Point | null): p is Point => p !== null && Number.isFinite(p.x) && Number.isFinite(p.y);

/** The top-left of a panel of `size` in `zone` (a free position when the zone is "free"). */
export function placeInZone(zone: PanelZone, work: PanelRect, size: Size, position: Point | null, loose: boolean): Point {
  if (zone === "free" && isFinitePoint(position)) return loose ? clampLoose(position, work, size) : clampWhole(position, work, size);
  const z = zone === "free" ? "bottom" : zone;
  const anchor = zoneAnchor(z, work);
  const x = z === "left" ? work.x + ZONE_INSET : z === "right" ? work.x + work.w - size.w - ZONE_INSET : Math.round(anchor.x - size.w / 2);
  const y = z === "top" ? work.y + ZONE_INSET : z === "bottom" ? work.y + work.h - size.h - ZONE_INSET : Math.round(anchor.y - size.h / 2);
  return clampWhole({ x, y }, work, size);
}

/** A CSS size in physical pixels, each side rounded. */
export const physicalSize = (size: Size, scale: number): Size => ({
  w: Math.round(size.w * scale),
  h: Math.round(size.h * scale),
});

/**
 * The window's rectangle for a layout: sized by `panelSizeFor` at `scale`, in its zone of `work`,
 * or, in the zone "free" with a stored dot position, centred on that dot. The dot, the rail and the
 * brief card may hang out of the work area (13 pixels stay inside); other surfaces are moved wholly
 * inside.
 */
export function panelRectFor(layout: PanelLayout, work: PanelRect, dot: Point | null, scale: number): PanelRect {
  const size = physicalSize(panelSizeFor(layout), scale);
  const { mode, surface } = layout;
  const loose = mode === "dot" || mode === "rail" || ((mode === "glance" || mode === "active") && surface === "brief");
  let position: Point | null = null;
  if (layout.zone === "free" && isFinitePoint(dot)) {
    const half = (DOT_SIZE / 2) * scale;
    position = { x: Math.floor(dot.x + half - size.w / 2), y: Math.floor(dot.y + half - size.h / 2) };
  }
  return { ...placeInZone(layout.zone, work, size, position, loose), ...size };
}

/** The top-left of a 28 x 28 CSS-pixel dot centred on a rectangle: the form positions are stored in. */
export function dotPositionFor(rect: PanelRect, scale: number): Point {
  const half = (DOT_SIZE / 2) * scale;
  return { x: Math.ceil(rect.x + rect.w / 2 - half), y: Math.ceil(rect.y + rect.h / 2 - half) };
}

/** Mode, surface and CSS size joined with vertical bars: a new key means a new shape to reveal. */
export const layoutKey = (mode: PanelMode, surface: PanelSurface, size: Size): string =>
  `${mode}|${surface}|${size.w}x${size.h}`;

export interface RevealShape {
  top: number;
  right: number;
  bottom: number;
  left: number;
  radius: number;
}

export const NO_REVEAL: Readonly<RevealShape> = Object.freeze({ top: 0, right: 0, bottom: 0, left: 0, radius: 0 });

/**
 * Where a grown surface starts: the old shape (the last placed rectangle, physical) centred in the
 * new size (CSS), as insets of half the difference per axis, and a corner radius of half the old
 * shape's smaller side; CSS pixels, no inset below 0.
 */
export function revealFrom(old: PanelRect, size: Size, scale: number): RevealShape {
  const oldW = old.w / scale;
  const oldH = old.h / scale;
  const dx = Math.max(0, (size.w - oldW) / 2);
  const dy = Math.max(0, (size.h - oldH) / 2);
  return { top: dy, right: dx, bottom: dy, left: dx, radius: Math.min(oldW, oldH) / 2 };
}
