// The placement run: after every change of what the panel shows, size the window for it and put it
// in its place, then show it (taking the focus only when "active"). Runs are asynchronous and may
// overlap; only the latest acts after each wait, so a superseded run never shows, claims or marks
// the page placed. The page side (custom properties, reveal) is PanelRoot's; this file talks to
// the back end through `PlacementHost` and keeps what the runs share.
import type { PanelMode, PanelSurface } from "../shared/panel/protocol";
import {
  NO_REVEAL,
  panelRectFor,
  revealFrom,
  ZERO_RECT,
  type PanelLayout,
  type PanelRect,
  type Point,
  type RevealShape,
  type Size,
} from "./geometry";
import { SOFT_SPRING, STIFF_SPRING, type PanelSpring } from "./springs";

/** The work area of the monitor nearest the cursor (physical pixels) and the window's scale factor. */
export interface PanelGeometry {
  work: PanelRect;
  scale: number;
}

/** The panel commands a run uses. Each rejects with the back end's error text. */
export interface PlacementHost {
  place(rect: PanelRect): Promise<void>;
  placeTween(rect: PanelRect, sx: PanelSpring, sy: PanelSpring, immediate: boolean): Promise<void>;
  hide(): Promise<void>;
  /** Shows the window without taking the focus. */
  glance(): Promise<void>;
  /** Shows the window and gives it the focus. */
  claim(): Promise<void>;
  readGeometry(): Promise<PanelGeometry>;
  /** Resolves once the page painted at its new size: the earlier of two animation frames and 120 ms. */
  afterPaint(): Promise<void>;
}

/** What a run needs of the page. */
export interface PlacementPage {
  /** Reports the mode to the main window (intent "mode"); called at every run. */
  reportMode(mode: PanelMode): void;
  /** Sets the body's `data-vl-placed`: the surfaces may now reveal. */
  markPlaced(): void;
  /** Keeps the content where it is while the window grows around it (`--vl-panel-align`, `--vl-panel-justify`). */
  setAlignment(align: Alignment, justify: Alignment): void;
  isDragging(): boolean;
}

export type Alignment = "start" | "end" | "center";

export interface PlacementRequest {
  layout: PanelLayout;
  /** The stored dot position (both `posX` and `posY` set), else null. */
  dot: Point | null;
  /** Window tweens jump to their end. */
  reducedMotion: boolean;
}

export type GhostKind = "dot" | "surface";

const sameRect = (a: PanelRect, b: PanelRect) => a.x === b.x && a.y === b.y && a.w === b.w && a.h === b.h;

/** Which edge stays put on one axis while the window grows. */
function edgeThatStays(oldStart: number, oldLength: number, start: number, length: number): Alignment {
  if (start === oldStart) return "start";
  if (start + length === oldStart + oldLength) return "end";
  return "center";
}

export class PanelPlacer {
  /** The rectangle the last applied placement asked for; zero while hidden or before the first. */
  lastRect: PanelRect = ZERO_RECT;
  /** Where the page last moved the window: drag tracking tells the page's own moves by it. */
  expectedPosition: Point | null = null;
  /** Numbers the runs; a run acts only while its number is the latest. */
  seq = 0;
  /** Cached geometry, refreshed in the background after every mode event. */
  geometry: PanelGeometry | null = null;
  lastPlacedMode: PanelMode | null = null;
  lastPlacedSurface: PanelSurface | null = null;

  constructor(
    private readonly host: PlacementHost,
    private readonly page: PlacementPage,
  ) {}

  /**
   * The screens changed: the next run reads the geometry afresh and places the window as the
   * first placement after start-up does, wherever it was.
   */
  forgetPlacement(): void {
    this.geometry = null;
    this.lastRect = ZERO_RECT;
  }

  /** Reads the geometry for the next placements; a failure is logged and keeps the old one. */
  async refreshGeometry(): Promise<void> {
    try {
      this.geometry = await this.host.readGeometry();
    } catch (error) {
      console.error("panel: could not read geometry", error);
    }
  }

  /**
   * The reveal of a new shape of `size` (CSS): when the last placed rectangle had an area, the new
   * size (physical, unrounded) is at least as large on both axes and larger on one, and the mode or
   * surface changed, the new surface starts as the old shape; otherwise it starts whole.
   */
  revealFor(layout: PanelLayout, size: Size, fallbackScale: number): { shape: RevealShape; ghost: GhostKind | null } {
    const scale = this.geometry?.scale ?? fallbackScale;
    const old = this.lastRect;
    const w = size.w * scale;
    const h = size.h * scale;
    const grows = old.w > 0 && old.h > 0 && w >= old.w && h >= old.h && (w > old.w || h > old.h);
    const changed = layout.mode !== this.lastPlacedMode || layout.surface !== this.lastPlacedSurface;
    if (!grows || !changed) return { shape: NO_REVEAL, ghost: null };
    return { shape: revealFrom(old, size, scale), ghost: this.lastPlacedMode === "dot" ? "dot" : "surface" };
  }

  /** One placement run; never rejects (failures are written to the console). */
  async run({ layout, dot, reducedMotion }: PlacementRequest): Promise<void> {
    const seq = ++this.seq;
    const latest = () => seq === this.seq;
    const { mode, surface } = layout;
    this.page.reportMode(mode);

    if (mode === "hidden") {
      this.lastRect = ZERO_RECT;
      this.lastPlacedMode = "hidden";
      this.lastPlacedSurface = null;
      await this.host.hide().catch((error) => console.error("panel: could not place", error));
      return;
    }

    let geometry = this.geometry;
    if (!geometry) {
      try {
        geometry = await this.host.readGeometry();
        this.geometry = geometry;
      } catch (error) {
        // Without geometry the window is shown where it is.
        console.error("panel: could not place", error);
        return this.finish(seq, mode, surface);
      }
      if (!latest()) return;
    }

    const target = panelRectFor(layout, geometry.work, dot, geometry.scale);
    if (!sameRect(target, this.lastRect)) {
      const old = this.lastRect;
      const first = old.w === 0 || old.h === 0;
      const grow = !first && target.w >= old.w && target.h >= old.h && (target.w > old.w || target.h > old.h);
      const sameSize = target.w === old.w && target.h === old.h;
      if (grow) {
        // The page paints at the new size first, so the window never shows a frame of the old content stretched.
        await this.host.afterPaint();
        if (!latest()) return;
      }
      if (!this.page.isDragging()) {
        try {
          this.expectedPosition = { x: target.x, y: target.y };
          if (grow) {
            this.page.setAlignment(edgeThatStays(old.y, old.h, target.y, target.h), edgeThatStays(old.x, old.w, target.x, target.w));
            await this.host.place(target);
          } else if (sameSize) {
            // A pure move: the axis with the shorter way gets the stiffer spring, so both arrive together.
            const dx = Math.abs(target.x - old.x);
            const dy = Math.abs(target.y - old.y);
            const sx = dx < dy ? STIFF_SPRING : SOFT_SPRING;
            const sy = dy < dx ? STIFF_SPRING : SOFT_SPRING;
            await this.host.placeTween(target, sx, sy, reducedMotion);
          } else {
            await this.host.place(target);
          }
          this.lastRect = target;
        } catch (error) {
          console.error("panel: could not place", error);
        }
      }
    }
    return this.finish(seq, mode, surface);
  }

  /** Ends a run that is still the latest: marks the page placed and shows the window. */
  private async finish(seq: number, mode: PanelMode, surface: PanelSurface): Promise<void> {
    if (seq !== this.seq) return;
    this.page.markPlaced();
    this.lastPlacedMode = mode;
    this.lastPlacedSurface = surface;
    try {
      await (mode === "active" ? this.host.claim() : this.host.glance());
    } catch (error) {
      console.error("panel: could not place", error);
    }
  }

  /**
   * The height check of run `seq`: when the card's content is taller than its box by more than a
   * pixel, the page grows to fit (`writeHeight`, CSS pixels) and, while that run is still the
   * latest and no drag is under way, the window too. The corrected rectangle is not clamped to
   * the work area again.
   */
  async correctCardHeight(
    seq: number,
    card: { scrollHeight: number; clientHeight: number } | null,
    writeHeight: (height: number) => void,
  ): Promise<void> {
    if (!card || this.lastRect.h === 0) return;
    const excess = card.scrollHeight - card.clientHeight;
    if (excess <= 1) return;
    const height = Math.ceil(card.scrollHeight);
    console.warn(`panel: the card painted ${excess}px taller than cardHeightFor said; growing to ${height}`);
    writeHeight(height);
    if (seq !== this.seq || this.page.isDragging()) return;
    const rect = { ...this.lastRect, h: Math.round(height * (this.geometry?.scale ?? 1)) };
    try {
      await this.host.place(rect);
      this.lastRect = rect;
      this.expectedPosition = { x: rect.x, y: rect.y };
    } catch (error) {
      console.error("panel: could not correct the card height", error);
    }
  }
}
