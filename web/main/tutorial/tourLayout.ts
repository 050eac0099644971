// Where the tour draws: the spotlight's hole around the step's target, the four dimming panels
// around the hole and the card beside it. All in page units (the unit of a measured rectangle and
// of the left/top the tour sets); the caller converts the window's size into them.
import type { CardSide } from "./tutorialSteps";

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export const HOLE_MARGIN = 6;
export const CARD_WIDTH = 340;
export const CARD_MARGIN = 16;
/** The card's height as the side and top placements count it. */
export const CARD_HEIGHT_SIDE = 260;
export const CARD_HEIGHT_BELOW = 230;

/** A measured rectangle grown by 6 px on every side. */
export function holeAround(rect: Box): Box {
  return {
    left: rect.left - HOLE_MARGIN,
    top: rect.top - HOLE_MARGIN,
    width: rect.width + 2 * HOLE_MARGIN,
    height: rect.height + 2 * HOLE_MARGIN,
  };
}

/** The dimming: four panels around a hole (above, below, left, right), or one over everything. */
export function dimPanels(hole: Box | null, width: number, height: number): Box[] {
  if (!hole) return [{ left: 0, top: 0, width, height }];
  const bottom = hole.top + hole.height;
  const right = hole.left + hole.width;
  return [
    { left: 0, top: 0, width, height: Math.max(0, hole.top) },
    { left: 0, top: bottom, width, height: Math.max(0, height - bottom) },
    { left: 0, top: hole.top, width: Math.max(0, hole.left), height: hole.height },
    { left: right, top: hole.top, width: Math.max(0, width - right), height: hole.height },
  ];
}

/** The card's left and top, or null when the style sheet centres it (no hole, or a centred step). */
export function cardPosition(side: CardSide, hole: Box | null, width: number, height: number): { left: number; top: number } | null {
  if (!hole || side === "centre") return null;
  const farLeft = width - CARD_WIDTH - CARD_MARGIN;
  if (side === "right") {
    return { left: Math.min(hole.left + hole.width + CARD_MARGIN, farLeft), top: Math.min(hole.top, height - CARD_HEIGHT_SIDE) };
  }
  if (side === "left") {
    return { left: Math.max(CARD_MARGIN, hole.left - CARD_WIDTH - CARD_MARGIN), top: Math.min(hole.top, height - CARD_HEIGHT_SIDE) };
  }
  const below = hole.top + hole.height + CARD_MARGIN;
  return {
    left: Math.min(Math.max(CARD_MARGIN, hole.left), farLeft),
    top: below + CARD_HEIGHT_BELOW < height ? below : Math.max(CARD_MARGIN, hole.top - CARD_HEIGHT_BELOW - CARD_MARGIN),
  };
}
