import { describe, expect, it } from "vitest";
import { placeMenu, placeMenuAxis } from "./menuPlacement";
import { draggedScrollTop, edgeSpeed, keyScroll, revealTopFor, thumbFor } from "./scrollMath";

describe("context menu placement", () => {
  it.each([
    ["fits where the pointer is", 100, 150, 1000, 100],
    ["flips left at the right edge", 950, 150, 1000, 800],
    ["fits nowhere: 8 px from the start", 100, 995, 1000, 8],
    ["neither side fits: held inside", 120, 150, 250, 92],
    ["at the start edge", 2, 150, 1000, 8],
  ])("%s", (_, at, size, limit, start) => {
    expect(placeMenuAxis(at, size, limit)).toBe(start);
  });

  it("divides the window-pixel placement by the page scale", () => {
    expect(placeMenu({ x: 500, y: 300 }, { width: 200, height: 150 }, { width: 1600, height: 1000 }, 1.25)).toEqual({ left: 400, top: 240 });
  });
});

describe("scroll region", () => {
  it.each([
    ["content that overflows by one pixel", 500, 501, 0, null],
    ["content that fits", 500, 400, 0, null],
    ["a 1,000 px port over 100,000 px", 1000, 100_000, 0, { size: 21, offset: 0 }],
    ["half way down", 500, 1000, 250, { size: 250, offset: 125 }],
  ])("thumb for %s", (_, client, scroll, top, thumb) => {
    expect(thumbFor(client, scroll, top)).toEqual(thumb);
  });

  it.each([
    ["at the top edge", 100, -13],
    ["17 px from the top", 117, -7],
    ["33 px from the top", 133, 0],
    ["in the middle", 300, 0],
    ["17 px from the bottom", 483, 7],
    ["at the bottom edge", 500, 13],
  ])("edge speed %s", (_, y, speed) => {
    expect(edgeSpeed(y, 100, 500)).toBe(speed);
  });

  it("scrolls up near both edges of a port under 68 px", () => {
    expect(edgeSpeed(130, 100, 160)).toBeLessThan(0);
  });

  it("moves the content by the thumb's travel and pages by nine tenths", () => {
    expect(draggedScrollTop(100, 50, 500, 1000, 250)).toBe(200);
    expect(draggedScrollTop(100, 50, 500, 1000, 500)).toBeNull();
    expect(keyScroll("PageDown", 500)).toEqual({ by: 450 });
    expect(keyScroll("ArrowUp", 500)).toEqual({ by: -55 });
    expect(keyScroll("End", 500)).toEqual({ to: "bottom" });
    expect(keyScroll("a", 500)).toBeNull();
    expect(revealTopFor(400, 300)).toBe(300);
    expect(revealTopFor(50, 300)).toBe(0);
  });
});
