// The back end's panel commands, as the placement run uses them.
import { callProgram, COMMANDS } from "./program";
import type { PanelRect } from "./geometry";
import type { PanelGeometry, PlacementHost } from "./placement";

/** How long a growing placement waits at most for the page to paint at its new size. */
export const GROW_PAINT_WAIT_MS = 120;

/** The page's first animation frame after the window was last shown, on its performance timeline (read by the benchmarks). */
export const PANEL_SHOWN_MARK = "vl:panel-shown";

function markFirstFrame(): void {
  requestAnimationFrame(() => {
    performance.clearMarks(PANEL_SHOWN_MARK);
    performance.mark(PANEL_SHOWN_MARK);
  });
}

export const rectArgs = (r: PanelRect) => ({ x: r.x, y: r.y, w: r.w, h: r.h });

/** The work area of the monitor nearest the cursor, physical pixels. */
export async function readWorkArea(): Promise<PanelRect> {
  const [x, y, w, h] = await callProgram(COMMANDS.panelWorkArea);
  return { x, y, w, h };
}

/** The panel window's scale factor. */
export async function readScale(): Promise<number> {
  const { getCurrentWindow } = await import("../platform/window");
  return getCurrentWindow().scaleFactor();
}

export const nativePlacementHost: PlacementHost = {
  async place(rect) {
    await callProgram(COMMANDS.panelPlace, rectArgs(rect));
  },
  async placeTween(rect, sx, sy, immediate) {
    await callProgram(COMMANDS.panelPlaceTween, { ...rectArgs(rect), sx, sy, immediate });
  },
  async hide() {
    await callProgram(COMMANDS.panelHide);
  },
  async glance() {
    await callProgram(COMMANDS.panelGlance);
    markFirstFrame();
  },
  async claim() {
    await callProgram(COMMANDS.panelClaim);
    markFirstFrame();
  },
  async readGeometry(): Promise<PanelGeometry> {
    return { work: await readWorkArea(), scale: await readScale() };
  },
  afterPaint() {
    return new Promise((resolve) => {
      let done = false;
      const finish = () => {
        if (done) return;
        done = true;
        clearTimeout(timer);
        resolve();
      };
      const timer = setTimeout(finish, GROW_PAINT_WAIT_MS);
      requestAnimationFrame(() => requestAnimationFrame(finish));
    });
  },
};
