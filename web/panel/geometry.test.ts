import { describe, expect, it } from "vitest";
import type { PanelMode, PanelSurface, PanelZone } from "../shared/panel/protocol";
import { cardHeightFor, clampLoose, dotPositionFor, panelRectFor, panelSizeFor, revealFrom, zoneAnchor, type PanelLayout, type PanelRect } from "./geometry";

const layout = (mode: PanelMode, changes: Partial<PanelLayout> = {}): PanelLayout => ({
  mode, zone: "bottom", surface: "brief", rows: 3, cardW: 377, noteSize: 0, ...changes,
});
const WORK: PanelRect = { x: 0, y: 0, w: 1920, h: 1040 };

describe("sizes", () => {
  it.each([
    [0, 218], [1, 160], [2, 189], [3, 218], [5, 276], [10, 421],
  ])("a card of %s rows is %s high", (rows, h) => {
    expect(cardHeightFor(rows)).toBe(h);
  });

  it.each<[string, PanelLayout, string]>([
    ["the dot", layout("dot"), "28x28"],
    ["nothing", layout("hidden"), "28x28"],
    ["the rail at the bottom", layout("rail"), "146x52"],
    ["the rail when free", layout("rail", { zone: "free" }), "146x52"],
    ["the rail at the right", layout("rail", { zone: "right" }), "52x146"],
    ["the listening strip", layout("transcribing"), "200x56"],
    ["the receipt", layout("receipt"), "320x140"],
    ["the transcript at any card width", layout("active", { surface: "transcript", cardW: 500 }), "377x220"],
    ["the model offer", layout("glance", { surface: "setup" }), "377x200"],
    ["the small pad", layout("active", { surface: "note" }), "380x300"],
    ["the middle pad", layout("active", { surface: "note", noteSize: 1 }), "520x420"],
    ["the pad of an out-of-range size", layout("active", { surface: "note", noteSize: 7 }), "680x560"],
    ["the card of 5 rows", layout("glance", { rows: 5, cardW: 419 }), "419x276"],
    ["the card of an out-of-range width", layout("glance", { cardW: 9000 }), "560x218"],
  ])("%s is %s", (_, l, size) => {
    const { w, h } = panelSizeFor(l);
    expect(`${w}x${h}`).toBe(size);
  });
});

describe("rectangles", () => {
  it.each<[string, PanelLayout, PanelRect, { x: number; y: number } | null, number, PanelRect]>([
    ["the dot at rest, bottom centre", layout("dot"), WORK, null, 1, { x: 946, y: 999, w: 28, h: 28 }],
    ["a card of 3 rows at the bottom (960 - 188.5 rounds up)", layout("glance"), WORK, null, 1, { x: 772, y: 809, w: 377, h: 218 }],
    ["the card at scale 1.5 (565.5 rounds up)", layout("glance"), WORK, null, 1.5, { x: 677, y: 700, w: 566, h: 327 }],
    ["the card at scale 1.25 (724.5 rounds up)", layout("glance"), WORK, null, 1.25, { x: 725, y: 754, w: 471, h: 273 }],
    ["the right rail", layout("rail", { zone: "right" }), WORK, null, 1, { x: 1855, y: 447, w: 52, h: 146 }],
    ["the top rail", layout("rail", { zone: "top" }), WORK, null, 1, { x: 887, y: 13, w: 146, h: 52 }],
    ["the left listening strip", layout("listening", { zone: "left" }), WORK, null, 1, { x: 13, y: 492, w: 200, h: 56 }],
    // A monitor left of and above the primary one: halves still round up.
    ["the card on a monitor at negative x (-1148.5 rounds up)", layout("glance"), { x: -1921, y: -1081, w: 1921, h: 1081 }, null, 1, { x: -1148, y: -231, w: 377, h: 218 }],
    ["the rail at scale 1.5 on a negative monitor", layout("rail", { zone: "left" }), { x: -1280, y: -720, w: 1280, h: 720 }, null, 1.5, { x: -1267, y: -469, w: 78, h: 219 }],
    ["a free card centred on its stored dot", layout("glance", { zone: "free" }), WORK, { x: 500, y: 300 }, 1, { x: 325, y: 205, w: 377, h: 218 }],
    ["a free card centred on its dot at scale 1.25", layout("glance", { zone: "free" }), WORK, { x: 500, y: 300 }, 1.25, { x: 282, y: 181, w: 471, h: 273 }],
    ["free without a position, as at the bottom", layout("dot", { zone: "free" }), WORK, null, 1, { x: 946, y: 999, w: 28, h: 28 }],
  ])("%s", (_, l, work, dot, scale, rect) => {
    expect(panelRectFor(l, work, dot, scale)).toEqual(rect);
  });

  it.each<[PanelMode, PanelSurface, PanelRect]>([
    // 13 pixels of the dot, the rail and the brief card stay inside...
    ["dot", "brief", { x: 1907, y: 1027, w: 28, h: 28 }],
    ["rail", "brief", { x: 1907, y: 1027, w: 146, h: 52 }],
    ["glance", "brief", { x: 1907, y: 1027, w: 377, h: 218 }],
    // ...while the note pad is moved wholly inside.
    ["active", "note", { x: 1540, y: 740, w: 380, h: 300 }],
    ["receipt", "brief", { x: 1600, y: 900, w: 320, h: 140 }],
  ])("a free %s (%s) dropped past the corner", (mode, surface, rect) => {
    expect(panelRectFor(layout(mode, { zone: "free", surface }), WORK, { x: 5000, y: 5000 }, 1)).toEqual(rect);
  });

  it("keeps 13 pixels in at the top-left, and all of a panel smaller than that", () => {
    expect(clampLoose({ x: -1000, y: -1000 }, WORK, { w: 377, h: 218 })).toEqual({ x: -364, y: -205 });
    expect(clampLoose({ x: -1000, y: 5000 }, WORK, { w: 10, h: 10 })).toEqual({ x: 0, y: 1030 });
  });

  it("puts a panel larger than the work area at its left and top edges", () => {
    expect(panelRectFor(layout("active", { surface: "note", noteSize: 2 }), { x: 100, y: 50, w: 600, h: 400 }, null, 1)).toEqual({
      x: 100, y: 50, w: 680, h: 560,
    });
  });

  it.each<[PanelZone, { x: number; y: number }]>([
    ["top", { x: 960, y: 13 }],
    ["bottom", { x: 960, y: 1027 }],
    ["left", { x: 13, y: 520 }],
    ["right", { x: 1907, y: 520 }],
  ])("the %s anchor", (zone, point) => {
    expect(zoneAnchor(zone, WORK)).toEqual(point);
  });

  it.each([1, 1.25, 1.5, 2])("stores a dot position that reopens the panel where it was, at scale %s", (scale) => {
    for (const mode of ["dot", "rail", "glance"] as const) {
      const dropped = panelRectFor(layout(mode, { zone: "free" }), WORK, { x: 700, y: 400 }, scale);
      const dot = dotPositionFor(dropped, scale);
      expect(panelRectFor(layout(mode, { zone: "free" }), WORK, dot, scale)).toEqual(dropped);
    }
    expect(dotPositionFor({ x: 772, y: 809, w: 377, h: 218 }, 1)).toEqual({ x: 947, y: 904 });
  });
});

it("reveals a grown surface from the old shape centred in the new size", () => {
  expect(revealFrom({ x: 946, y: 999, w: 28, h: 28 }, { w: 377, h: 218 }, 1)).toEqual({ top: 95, right: 174.5, bottom: 95, left: 174.5, radius: 14 });
  expect(revealFrom({ x: 0, y: 0, w: 42, h: 42 }, { w: 146, h: 52 }, 1.5)).toEqual({ top: 12, right: 59, bottom: 12, left: 59, radius: 14 });
});
