// The back end's panel commands, as the placement run uses them.
import type { InvokeArgs } from "../platform/core";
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

const rectArgs = (r: PanelRect) => ({ x: r.x, y: r.y, w: r.w, h: r.h });

// The command bridge is loaded on first use, as the panel page loads every page-API module.
async function invoke<T>(cmd: string, args?: InvokeArgs): Promise<T> {
  const core = await import("../platform/core");
  return core.invoke<T>(cmd, args);
}

export const nativePlacementHost: PlacementHost = {
  async place(rect) {
    await invoke("panel_place", rectArgs(rect));
  },
  async placeTween(rect, sx, sy, immediate) {
    await invoke("panel_place_tween", { ...rectArgs(rect), sx, sy, immediate });
  },
  async hide() {
    await invoke("panel_hide");
  },
  async glance() {
    await invoke("panel_glance");
    markFirstFrame();
  },
  async claim() {
    await invoke("panel_claim");
    markFirstFrame();
  },
  async readGeometry(): Promise<PanelGeometry> {
    const [x, y, w, h] = await invoke<number[]>("panel_work_area");
    const { getCurrentWindow } = await import("../platform/window");
    return { work: { x, y, w, h }, scale: await getCurrentWindow().scaleFactor() };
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
