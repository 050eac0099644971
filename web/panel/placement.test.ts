// Placement runs over a recording host: which panel commands each run sends, in which order.
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import type { PanelMode, PanelSurface } from "../shared/panel/protocol";
import type { PanelLayout, PanelRect } from "./geometry";
import { PanelPlacer, type PanelGeometry, type PlacementHost, type PlacementPage } from "./placement";
import { SOFT_SPRING, STIFF_SPRING } from "./springs";

const WORK: PanelRect = { x: 0, y: 0, w: 1920, h: 1040 };

let calls: string[];
let geometry: PanelGeometry | (() => never);
let paint: { release(): void };
let dragging: boolean;
let host: PlacementHost;
let page: PlacementPage;
let errors: ReturnType<typeof vi.spyOn>;

const fmt = (r: PanelRect) => `${r.x},${r.y},${r.w},${r.h}`;
const springName = (s: object) => (s === STIFF_SPRING ? "stiff" : s === SOFT_SPRING ? "soft" : "?");

beforeEach(() => {
  calls = [];
  geometry = { work: WORK, scale: 1 };
  dragging = false;
  let waiting: Array<() => void> = [];
  paint = {
    release() {
      for (const done of waiting.splice(0)) done();
    },
  };
  host = {
    place: async (r) => void calls.push(`place ${fmt(r)}`),
    placeTween: async (r, sx, sy, immediate) => void calls.push(`tween ${fmt(r)} ${springName(sx)}/${springName(sy)}${immediate ? " immediate" : ""}`),
    hide: async () => void calls.push("hide"),
    glance: async () => void calls.push("glance"),
    claim: async () => void calls.push("claim"),
    readGeometry: async () => {
      calls.push("geometry");
      return typeof geometry === "function" ? geometry() : geometry;
    },
    afterPaint: () => new Promise<void>((resolve) => waiting.push(resolve)),
  };
  page = {
    reportMode: (mode) => void calls.push(`mode ${mode}`),
    markPlaced: () => void calls.push("placed"),
    setAlignment: (align, justify) => void calls.push(`align ${align} ${justify}`),
    isDragging: () => dragging,
  };
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

const request = (mode: PanelMode, changes: Partial<PanelLayout> & { surface?: PanelSurface } = {}, reducedMotion = false) => ({
  layout: { mode, zone: "bottom" as const, surface: "brief" as const, rows: 3, cardW: 377, noteSize: 0, ...changes },
  dot: null,
  reducedMotion,
});

it("places the dot first, then grows into the card after the page painted, aligning to the edge that stays", async () => {
  const placer = new PanelPlacer(host, page);
  await placer.run(request("dot"));
  expect(calls).toEqual(["mode dot", "geometry", "place 946,999,28,28", "placed", "glance"]);

  calls = [];
  const grow = placer.run(request("glance"));
  await Promise.resolve();
  expect(calls).toEqual(["mode glance"]);
  paint.release();
  await grow;
  expect(calls).toEqual(["mode glance", "align end center", "place 772,809,377,218", "placed", "glance"]);
  expect(placer.lastRect).toEqual({ x: 772, y: 809, w: 377, h: 218 });
  expect(placer.expectedPosition).toEqual({ x: 772, y: 809 });

  calls = [];
  await placer.run(request("active"));
  expect(calls).toEqual(["mode active", "placed", "claim"]);
});

it.each([
  ["the longer way gets the soft spring", { x: 1000, y: 0, w: 1920, h: 1040 }, false, "tween 1772,809,377,218 soft/stiff"],
  ["equal ways get the soft spring both", { x: 300, y: -300, w: 1920, h: 1040 }, false, "tween 1072,509,377,218 soft/soft"],
  ["reduced motion moves at once", { x: 0, y: 500, w: 1920, h: 1040 }, true, "tween 772,1309,377,218 stiff/soft immediate"],
])("moves a card of the same size by a tween: %s", async (_, work, reduced, tween) => {
  const placer = new PanelPlacer(host, page);
  await placer.run(request("glance"));
  geometry = { work, scale: 1 };
  await placer.refreshGeometry();
  calls = [];
  await placer.run(request("glance", {}, reduced));
  expect(calls).toEqual(["mode glance", tween, "placed", "glance"]);
});

it("shrinks and changes shape with a plain place, and hides without asking for geometry", async () => {
  const placer = new PanelPlacer(host, page);
  await placer.run(request("glance"));
  calls = [];
  await placer.run(request("rail", { zone: "bottom" }));
  await placer.run(request("hidden"));
  expect(calls).toEqual(["mode rail", "place 887,975,146,52", "placed", "glance", "mode hidden", "hide"]);
  expect(placer.lastRect).toEqual({ x: 0, y: 0, w: 0, h: 0 });
  calls = [];
  await placer.run(request("dot"));
  expect(calls).toEqual(["mode dot", "place 946,999,28,28", "placed", "glance"]);
});

it("lets only the latest of overlapping runs show the window", async () => {
  const placer = new PanelPlacer(host, page);
  await placer.run(request("dot"));
  calls = [];
  const superseded = placer.run(request("glance"));
  const latest = placer.run(request("dot"));
  paint.release();
  await Promise.all([superseded, latest]);
  expect(calls).toEqual(["mode glance", "mode dot", "placed", "glance"]);
});

it("ends a run superseded while it read the first geometry without placing anything", async () => {
  const placer = new PanelPlacer(host, page);
  const first = placer.run(request("glance"));
  const second = placer.run(request("dot"));
  await Promise.all([first, second]);
  expect(calls).toEqual(["mode glance", "geometry", "mode dot", "geometry", "place 946,999,28,28", "placed", "glance"]);
});

it("shows the window where it is when the geometry cannot be read", async () => {
  geometry = () => {
    throw "GetMonitorInfoW failed";
  };
  const placer = new PanelPlacer(host, page);
  await placer.run(request("glance"));
  expect(calls).toEqual(["mode glance", "geometry", "placed", "glance"]);
  expect(errors).toHaveBeenCalledWith("panel: could not place", "GetMonitorInfoW failed");
  await placer.refreshGeometry();
  expect(errors).toHaveBeenCalledWith("panel: could not read geometry", "GetMonitorInfoW failed");
});

it("does not move the window while it is dragged, but still shows it", async () => {
  const placer = new PanelPlacer(host, page);
  await placer.run(request("glance"));
  dragging = true;
  calls = [];
  await placer.run(request("glance", { zone: "top" }));
  expect(calls).toEqual(["mode glance", "placed", "glance"]);
  expect(placer.lastRect.y).toBe(809);
});

it("keeps the last rectangle when a place fails, and goes on to show", async () => {
  const placer = new PanelPlacer(host, page);
  host.place = async () => {
    throw "the panel window is gone";
  };
  await placer.run(request("dot"));
  expect(calls).toEqual(["mode dot", "geometry", "placed", "glance"]);
  expect(placer.lastRect.w).toBe(0);
  expect(errors).toHaveBeenCalledWith("panel: could not place", "the panel window is gone");
});

it.each([
  ["grows a card painted taller", { scrollHeight: 241, clientHeight: 216 }, 1.5, ["place 677,700,566,362"]],
  ["leaves a card that fits (1 pixel of rounding)", { scrollHeight: 217, clientHeight: 216 }, 1.5, []],
])("height check %s", async (_, card, scale, placed) => {
  geometry = { work: WORK, scale };
  const placer = new PanelPlacer(host, page);
  const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  await placer.run(request("glance"));
  calls = [];
  const heights: number[] = [];
  await placer.correctCardHeight(placer.seq, card, (h) => heights.push(h));
  expect(calls).toEqual(placed);
  if (placed.length > 0) {
    expect(heights).toEqual([241]);
    expect(warn).toHaveBeenCalledWith("panel: the card painted 25px taller than cardHeightFor said; growing to 241");
    expect(placer.lastRect.h).toBe(362);
  } else expect(heights).toEqual([]);
});

it("corrects the height of a superseded run on the page only", async () => {
  const placer = new PanelPlacer(host, page);
  vi.spyOn(console, "warn").mockImplementation(() => {});
  await placer.run(request("glance"));
  const old = placer.seq;
  await placer.run(request("glance"));
  calls = [];
  const heights: number[] = [];
  await placer.correctCardHeight(old, { scrollHeight: 300, clientHeight: 216 }, (h) => heights.push(h));
  expect([heights, calls]).toEqual([[300], []]);
});

it("prepares a reveal out of the dot's circle only when the new shape is larger and new", async () => {
  const placer = new PanelPlacer(host, page);
  const l = (mode: PanelMode) => request(mode).layout;
  expect(placer.revealFor(l("glance"), { w: 377, h: 218 }, 1)).toEqual({ shape: { top: 0, right: 0, bottom: 0, left: 0, radius: 0 }, ghost: null });
  await placer.run(request("dot"));
  expect(placer.revealFor(l("glance"), { w: 377, h: 218 }, 1)).toEqual({
    shape: { top: 95, right: 174.5, bottom: 95, left: 174.5, radius: 14 },
    ghost: "dot",
  });
  paint.release();
  const grown = placer.run(request("glance"));
  paint.release();
  await grown;
  expect(placer.revealFor(l("active"), { w: 377, h: 218 }, 1).ghost).toBeNull();
  expect(placer.revealFor(l("glance"), { w: 400, h: 300 }, 1).ghost).toBeNull();
});
