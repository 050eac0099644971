// Moving the panel: a press on a surface hands the window to the system's own move drag; the page
// watches where the window goes, waits until the button is let go, and then lets the panel cling
// to the nearest screen edge or stay where it was dropped, and tells the main window, which stores
// the place. Positions are physical pixels.
//
// On X11 the window manager carries out the move and holds the pointer meanwhile, so the page never
// hears the release: the button is polled from the press on, and a press that ends without the
// window having moved ends the drag (once more after one poll, for a move report still on its way).
// Some window managers (openbox) report no move at all until the button is let go, so the deadline
// runs from the press and starts again at each move the page does hear; a drag held past it
// settles where the window is then.
import type { PanelIntent, PanelZone } from "../shared/panel/protocol";
import { dotPositionFor, panelRectFor, panelSizeFor, physicalSize, zoneAnchor, type PanelLayout, type PanelRect, type Point } from "./geometry";
import type { PanelPlacer } from "./placement";

/** How often the button is asked for once the window moved. */
export const SETTLE_POLL_MS = 60;
/** A drag settles at the latest this long after its start or its last reported move, even with the button still down. */
export const DRAG_DEADLINE_MS = 20_000;
/** How near an edge's anchor a dropped panel's centre must be to cling to it, times the scale. */
export const SNAP_REACH = 144;
/** The snap's `panel_place` done, on the page's timeline (read by the benchmarks). */
export const SNAPPED_MARK = "vl:panel-snapped";

const SNAP_ZONES: readonly Exclude<PanelZone, "free">[] = ["top", "bottom", "left", "right"];

/**
 * The zone whose anchor is nearest `point` within reach (144 x scale), else "free". Of two anchors
 * at the same distance the later of top, bottom, left, right wins.
 */
export function nearestZone(point: Point, work: PanelRect, scale: number): PanelZone {
  let zone: PanelZone = "free";
  let limit = SNAP_REACH * scale;
  for (const candidate of SNAP_ZONES) {
    const anchor = zoneAnchor(candidate, work);
    const distance = Math.hypot(point.x - anchor.x, point.y - anchor.y);
    if (distance <= limit) {
      zone = candidate;
      limit = distance;
    }
  }
  return zone;
}

/** The back end as a drag uses it. Each call rejects with the back end's error text. */
export interface DragHost {
  /** Ends a running tween at its target. */
  placeStop(): Promise<void>;
  /** Hands the window to the system's move drag. */
  startDragging(): Promise<void>;
  buttonDown(): Promise<boolean>;
  workArea(): Promise<PanelRect>;
  scale(): Promise<number>;
  place(rect: PanelRect): Promise<void>;
  /** The window's top-left now, physical pixels. */
  position(): Promise<Point>;
}

/** What a drag needs of the page. */
export interface DragPage {
  preview(): boolean;
  isDragging(): boolean;
  setDragging(dragging: boolean): void;
  /** The layout shown now, with the configured zone. */
  layout(): PanelLayout;
  /** The configuration's `snapped`: the panel clung to an edge after the last drag. */
  snapped(): boolean;
  send(intent: PanelIntent): void;
}

export class PanelDrag {
  #last: Point | null = null;
  #moved = false;
  #deadline = 0;
  #timer: ReturnType<typeof setTimeout> | null = null;
  /** Numbers the button polls: a poll that a newer move superseded does nothing. */
  #poll = 0;
  /** The button was seen up before any move was reported. */
  #releaseSeen = false;

  constructor(
    private readonly host: DragHost,
    private readonly page: DragPage,
    private readonly placer: PanelPlacer,
    private readonly now: () => number = () => Date.now(),
  ) {}

  /** A press on a surface outside its controls: the window follows the pointer until released. */
  begin(): void {
    if (this.page.preview()) return;
    this.page.setDragging(true);
    this.#moved = false;
    this.#last = null;
    this.#releaseSeen = false;
    this.#deadline = this.now() + DRAG_DEADLINE_MS;
    this.#schedule();
    void (async () => {
      await this.host.placeStop().catch(() => {});
      await this.host.startDragging();
    })().catch((error) => {
      console.error("panel: could not drag", error);
      if (!this.#moved) {
        this.page.setDragging(false);
        this.#stop();
      }
    });
  }

  /** The window was reported at `position` (its new top-left). */
  moved(position: Point): void {
    if (!this.page.isDragging()) return;
    const expected = this.placer.expectedPosition;
    // The page's own placement, not the user's drag.
    if (expected && expected.x === position.x && expected.y === position.y) return;
    this.#last = { x: position.x, y: position.y };
    this.#moved = true;
    this.#deadline = this.now() + DRAG_DEADLINE_MS;
    this.#schedule();
  }

  /** A pointer release or cancel in the page: a press that never moved the window ends here. */
  released(): void {
    if (!this.page.isDragging() || this.#moved) return;
    this.page.setDragging(false);
    this.#stop();
  }

  #stop(): void {
    if (this.#timer !== null) clearTimeout(this.#timer);
    this.#timer = null;
    this.#poll += 1;
  }

  #schedule(): void {
    if (this.#timer !== null) clearTimeout(this.#timer);
    const poll = ++this.#poll;
    this.#timer = setTimeout(() => {
      this.#timer = null;
      void this.#check(poll);
    }, SETTLE_POLL_MS);
  }

  async #check(poll: number): Promise<void> {
    let down = false;
    try {
      down = await this.host.buttonDown();
    } catch (error) {
      console.error("panel: could not read the button", error);
    }
    if (poll !== this.#poll || !this.page.isDragging()) return;
    const held = down && this.now() < this.#deadline;
    if (!this.#last) {
      if (held) return this.#schedule();
      if (down) return this.#settleHeld(poll);
      if (!this.#releaseSeen) {
        this.#releaseSeen = true;
        return this.#schedule();
      }
      return this.released();
    }
    if (held) return this.#schedule();
    this.#deadline = 0;
    await this.#settle(this.#last);
  }

  /**
   * The deadline passed with the button still down and no move reported: the window is asked where
   * it is. Still where the page put it, the press moved nothing and the drag ends as a click would.
   */
  async #settleHeld(poll: number): Promise<void> {
    this.#deadline = 0;
    let at: Point;
    try {
      at = await this.host.position();
    } catch (error) {
      console.error("panel: could not settle", error);
      if (poll === this.#poll) this.released();
      return;
    }
    if (poll !== this.#poll || !this.page.isDragging()) return;
    const expected = this.placer.expectedPosition;
    if (expected && expected.x === at.x && expected.y === at.y) return this.released();
    await this.#settle(at);
  }

  async #settle(at: Point): Promise<void> {
    this.page.setDragging(false);
    this.#moved = false;
    this.#last = null;
    const layout = this.page.layout();
    const [work, scale] = await Promise.allSettled([this.host.workArea(), this.host.scale()]);
    // A scale known from this read or an earlier one still stores the dot's place; only when
    // nothing is known is the dropped corner stored as it is.
    const knownScale = scale.status === "fulfilled" ? scale.value : (this.placer.geometry?.scale ?? null);
    let dot: Point = at;
    try {
      if (knownScale === null) throw scale.status === "rejected" ? scale.reason : new Error("no scale factor");
      const size = physicalSize(panelSizeFor(layout), knownScale);
      const dropped = { ...at, ...size };
      dot = dotPositionFor(dropped, knownScale);
      if (work.status === "rejected") throw work.reason;
      if (scale.status === "rejected") throw scale.reason;
      this.placer.geometry = { work: work.value, scale: scale.value };
      const centre = { x: at.x + size.w / 2, y: at.y + size.h / 2 };
      const zone = this.page.snapped() ? "free" : nearestZone(centre, work.value, scale.value);
      this.page.send({ kind: "moved", x: dot.x, y: dot.y, zone, snapped: zone !== "free" });
      if (zone === "free") {
        // The window is where it was dropped: a later report of that place is no move.
        this.placer.lastRect = dropped;
        this.placer.expectedPosition = { x: at.x, y: at.y };
        return;
      }
      const target = panelRectFor({ ...layout, zone }, work.value, dot, scale.value);
      this.placer.expectedPosition = { x: target.x, y: target.y };
      await this.host.place(target);
      this.placer.lastRect = target;
      performance.clearMarks(SNAPPED_MARK);
      performance.mark(SNAPPED_MARK);
    } catch (error) {
      console.error("panel: could not settle", error);
      this.page.send({ kind: "moved", x: dot.x, y: dot.y, zone: "free", snapped: false });
    }
  }
}
