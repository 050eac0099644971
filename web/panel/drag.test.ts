import { afterEach, beforeEach, expect, it, vi } from "vitest";
import type { PanelIntent, PanelZone } from "../shared/panel/protocol";
import { DRAG_DEADLINE_MS, nearestZone, PanelDrag, SETTLE_POLL_MS, type DragHost, type DragPage } from "./drag";
import type { PanelLayout, PanelRect } from "./geometry";
import { PanelPlacer, type PlacementHost, type PlacementPage } from "./placement";

const WORK: PanelRect = { x: 0, y: 0, w: 1920, h: 1040 };
// Anchors in WORK: top (960, 13), bottom (960, 1027), left (13, 520), right (1907, 520).

it.each<[string, { x: number; y: number }, number, PanelZone]>([
  ["100 px above the bottom anchor", { x: 960, y: 927 }, 1, "bottom"],
  ["150 px above the bottom anchor", { x: 960, y: 877 }, 1, "free"],
  ["exactly at reach (144)", { x: 960, y: 883 }, 1, "bottom"],
  ["150 px away at scale 1.5 (reach 216)", { x: 960, y: 877 }, 1.5, "bottom"],
  ["217 px away at scale 1.5", { x: 960, y: 810 }, 1.5, "free"],
  ["nearer the left anchor than the top one", { x: 60, y: 60 }, 10, "left"],
  ["the middle of the screen", { x: 960, y: 520 }, 1, "free"],
])("%s gives %s", (_, point, scale, zone) => {
  expect(nearestZone(point, WORK, scale)).toBe(zone);
});

it("gives a tie to the later zone: between the bottom and right anchors, right wins", () => {
  // A square work area so that both anchors lie at the same distance from the point.
  const square = { x: 0, y: 0, w: 1000, h: 1000 };
  // Bottom (500, 987) and right (987, 500) both lie 399.7 px from (887, 887); at scale 3 the reach is 432.
  expect(nearestZone({ x: 887, y: 887 }, square, 3)).toBe("right");
});

// ---- the drag itself, with scripted back-end answers and fake timers

const LAYOUT: PanelLayout = { mode: "active", zone: "bottom", surface: "brief", rows: 3, cardW: 377, noteSize: 0 };

function rig() {
  const host = {
    button: true as boolean | Error,
    places: [] as PanelRect[],
    work: WORK as PanelRect | Error,
    factor: 1 as number | Error,
    at: { x: 772, y: 809 } as { x: number; y: number } | Error,
    placeStop: vi.fn(async () => {}),
    startDragging: vi.fn(async () => {}),
    async buttonDown() {
      if (host.button instanceof Error) throw host.button;
      return host.button;
    },
    async workArea() {
      if (host.work instanceof Error) throw host.work;
      return host.work;
    },
    async scale() {
      if (host.factor instanceof Error) throw host.factor;
      return host.factor;
    },
    async place(rect: PanelRect) {
      host.places.push(rect);
    },
    async position() {
      if (host.at instanceof Error) throw host.at;
      return host.at;
    },
  };
  const page = {
    dragging: false,
    sent: [] as PanelIntent[],
    isSnapped: false,
    preview: (): boolean => false,
    isDragging: () => page.dragging,
    setDragging: (on: boolean) => void (page.dragging = on),
    layout: () => LAYOUT,
    snapped: () => page.isSnapped,
    send: (intent: PanelIntent) => void page.sent.push(intent),
  };
  const placer = new PanelPlacer({} as PlacementHost, {} as PlacementPage);
  placer.expectedPosition = { x: 772, y: 809 };
  const drag = new PanelDrag(host satisfies DragHost, page satisfies DragPage, placer, () => Date.now());
  return { drag, host, page, placer };
}

/** Lets the timers of `ms` run, with the awaited back-end answers in between. */
const pass = (ms: number) => vi.advanceTimersByTimeAsync(ms);

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

it("hands the window to the system's drag after ending a running tween, and ignores the page's own position", async () => {
  const { drag, host, page } = rig();
  drag.begin();
  await pass(0);
  expect(page.dragging).toBe(true);
  expect(host.placeStop.mock.invocationCallOrder[0]).toBeLessThan(host.startDragging.mock.invocationCallOrder[0]);
  drag.moved({ x: 772, y: 809 }); // the tween's end, where the page put it
  host.button = false;
  await pass(SETTLE_POLL_MS * 3);
  // No move of the user's: the press ended as a click.
  expect(page.dragging).toBe(false);
  expect(page.sent).toEqual([]);
});

it("snaps a drop near the bottom anchor there, stores it, and lets the next drop stay free", async () => {
  const { drag, host, page, placer } = rig();
  drag.begin();
  // The card (377 x 218) dropped with its centre 100 px above the bottom anchor: (960, 927).
  drag.moved({ x: 400, y: 300 });
  drag.moved({ x: 772, y: 818 });
  await pass(SETTLE_POLL_MS);
  expect(page.sent).toEqual([]); // still held
  host.button = false;
  await pass(SETTLE_POLL_MS);
  expect(page.dragging).toBe(false);
  // The dot's top-left: ceil(772 + 188.5 - 14), ceil(818 + 109 - 14).
  expect(page.sent).toEqual([{ kind: "moved", x: 947, y: 913, zone: "bottom", snapped: true }]);
  expect(host.places).toEqual([{ x: 772, y: 809, w: 377, h: 218 }]);
  expect(placer.expectedPosition).toEqual({ x: 772, y: 809 });
  expect(placer.lastRect).toEqual({ x: 772, y: 809, w: 377, h: 218 });

  // The panel clung after the last drag: this drop, right on the anchor, stays free.
  page.isSnapped = true;
  host.button = true;
  drag.begin();
  drag.moved({ x: 772, y: 800 });
  host.button = false;
  await pass(SETTLE_POLL_MS);
  expect(page.sent.at(-1)).toEqual({ kind: "moved", x: 947, y: 895, zone: "free", snapped: false });
  expect(host.places).toHaveLength(1);
  // The window is where it was dropped: a report of that place is no move of the user's.
  expect(placer.expectedPosition).toEqual({ x: 772, y: 800 });
  expect(placer.lastRect).toEqual({ x: 772, y: 800, w: 377, h: 218 });
});

it("settles 20 seconds after the first move while the button stays down", async () => {
  const { drag, page } = rig();
  drag.begin();
  drag.moved({ x: 100, y: 100 });
  await pass(DRAG_DEADLINE_MS - SETTLE_POLL_MS);
  expect(page.sent).toEqual([]);
  await pass(10_000);
  expect(page.sent).toEqual([{ kind: "moved", x: 275, y: 195, zone: "free", snapped: false }]);
  expect(page.dragging).toBe(false);
});

// Under some window managers the page hears no move until the button is let go.
it("settles a drag held 20 seconds without a reported move where the window is, counted from the press", async () => {
  const { drag, host, page } = rig();
  drag.begin();
  host.at = { x: 100, y: 100 }; // the window manager moved it, silently
  await pass(DRAG_DEADLINE_MS - SETTLE_POLL_MS);
  expect(page.sent).toEqual([]);
  await pass(SETTLE_POLL_MS * 2);
  expect(page.sent).toEqual([{ kind: "moved", x: 275, y: 195, zone: "free", snapped: false }]);
  expect(page.dragging).toBe(false);
});

it("starts the 20 seconds again at each reported move", async () => {
  const { drag, page } = rig();
  drag.begin();
  await pass(15_000);
  drag.moved({ x: 100, y: 100 });
  await pass(15_000); // 30 s after the press, 15 s after the move
  expect(page.sent).toEqual([]);
  await pass(5_000 + SETTLE_POLL_MS);
  expect(page.sent).toEqual([{ kind: "moved", x: 275, y: 195, zone: "free", snapped: false }]);
});

it.each([
  ["still where the page put it", { x: 772, y: 809 }, undefined],
  ["of unknown place", new Error("no window"), ["panel: could not settle", expect.any(Error)]],
])("ends a press held 20 seconds on a window %s without storing a move", async (_, at, logged) => {
  const { drag, host, page } = rig();
  host.at = at;
  drag.begin();
  await pass(DRAG_DEADLINE_MS + SETTLE_POLL_MS);
  expect(page.dragging).toBe(false);
  expect(page.sent).toEqual([]);
  if (logged) expect(console.error).toHaveBeenCalledWith(...logged);
  else expect(console.error).not.toHaveBeenCalled();
});

it("settles at once when the button cannot be read", async () => {
  const { drag, host, page } = rig();
  drag.begin();
  host.button = new Error("the pointer position cannot be read");
  drag.moved({ x: 100, y: 100 });
  await pass(SETTLE_POLL_MS);
  expect(console.error).toHaveBeenCalledWith("panel: could not read the button", host.button);
  expect(page.sent).toEqual([{ kind: "moved", x: 275, y: 195, zone: "free", snapped: false }]);
});

it.each([
  // The work area is unknown but the scale is: the dot's place is stored, as free.
  ["the work area", { work: new Error("GetMonitorInfoW failed") }, { x: 275, y: 195 }],
  // Nothing could be read: the dropped top-left itself.
  ["both", { work: new Error("no display"), factor: new Error("no window") }, { x: 100, y: 100 }],
])("a settle that cannot read %s stores a free position", async (_, failures, at) => {
  const { drag, host, page } = rig();
  Object.assign(host, failures);
  drag.begin();
  drag.moved({ x: 100, y: 100 });
  host.button = false;
  await pass(SETTLE_POLL_MS);
  expect(page.sent).toEqual([{ kind: "moved", ...at, zone: "free", snapped: false }]);
  expect(console.error).toHaveBeenCalledWith("panel: could not settle", expect.any(Error));
});

it("ends a press without a move at the page's pointer release, and does nothing in the preview", async () => {
  const { drag, host, page } = rig();
  drag.begin();
  drag.released();
  expect(page.dragging).toBe(false);
  await pass(SETTLE_POLL_MS * 3);
  expect(page.dragging).toBe(false);

  page.preview = () => true;
  drag.begin();
  expect(page.dragging).toBe(false);
  expect(host.startDragging).toHaveBeenCalledTimes(1);
});

it("waits one poll after the button came up for a move still on its way", async () => {
  const { drag, host, page } = rig();
  drag.begin();
  host.button = false;
  await pass(SETTLE_POLL_MS);
  expect(page.dragging).toBe(true);
  drag.moved({ x: 100, y: 100 }); // the window manager's report of the drop
  await pass(SETTLE_POLL_MS);
  expect(page.sent).toEqual([{ kind: "moved", x: 275, y: 195, zone: "free", snapped: false }]);
});
