// The main window reopens where it was left. Its placement is kept in five rows of the settings
// table, written directly (never validated, synced or flashed like a user setting): whether it was
// maximized, its outer top-left corner and its inner size, in physical pixels. While the window
// lives, the rows are written 500 ms after the last move or resize; at start native code reads them
// and places the window before the page runs (src/shell/window_geometry.h), so the page only writes.
import { database } from "../data/db";
import type { UnlistenFn } from "../../platform/event";
import type { PhysicalPosition, PhysicalSize } from "../../platform/window";

export interface WindowGeometry {
  maximized: boolean;
  x: number | null;
  y: number | null;
  w: number | null;
  h: number | null;
}

export const TRACK_DELAY_MS = 500;

const WRITE = "INSERT OR REPLACE INTO settings (key,value) VALUES ($1,$2)";

const numberText = (n: number | null): string => (n === null ? "" : String(Math.round(n)));

/** The five rows, in the order maximized, x, y, w, h. Rejects with the first failed write. */
export async function writeWindowGeometry(g: WindowGeometry): Promise<void> {
  const rows: [string, string][] = [
    ["window.maximized", String(g.maximized)],
    ["window.x", numberText(g.x)],
    ["window.y", numberText(g.y)],
    ["window.w", numberText(g.w)],
    ["window.h", numberText(g.h)],
  ];
  for (const row of rows) await database().execute(WRITE, row);
}

/** What the tracker needs of the platform's window (the page API's `Window` has it). */
export interface GeometryWindow {
  isVisible(): Promise<boolean>;
  isMinimized(): Promise<boolean>;
  isMaximized(): Promise<boolean>;
  outerPosition(): Promise<PhysicalPosition>;
  innerSize(): Promise<PhysicalSize>;
  onResized(handler: () => void): Promise<UnlistenFn>;
  onMoved(handler: () => void): Promise<UnlistenFn>;
}

/** Writes the window's current placement, unless it is hidden or reduced to the taskbar. */
async function rememberPlacement(win: GeometryWindow): Promise<void> {
  if (!(await win.isVisible()) || (await win.isMinimized())) return;
  if (await win.isMaximized()) {
    // Only the maximized row: the last normal rectangle stays in the others, so un-maximizing after
    // a restart returns to it.
    await database().execute(WRITE, ["window.maximized", "true"]);
    return;
  }
  const [position, size] = await Promise.all([win.outerPosition(), win.innerSize()]);
  await writeWindowGeometry({ maximized: false, x: position.x, y: position.y, w: size.width, h: size.height });
}

/**
 * Writes the placement 500 ms after the last move or resize. Answers the stop: it cancels a pending
 * write and drops both subscriptions, also those that only arrive after it was called.
 */
export function trackWindowGeometry(win: GeometryWindow): () => void {
  let stopped = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const subscriptions: UnlistenFn[] = [];

  const fire = () => {
    rememberPlacement(win).catch((error) => console.error("window: could not remember geometry", error));
  };
  const restart = () => {
    if (stopped) return;
    clearTimeout(timer);
    timer = setTimeout(fire, TRACK_DELAY_MS);
  };
  const keep = (unlisten: UnlistenFn) => {
    if (stopped) void unlisten().catch(() => {});
    else subscriptions.push(unlisten);
  };
  const failed = (error: unknown) => console.error("window: could not follow the window's moves", error);
  win.onResized(restart).then(keep, failed);
  win.onMoved(restart).then(keep, failed);

  return () => {
    stopped = true;
    clearTimeout(timer);
    for (const unlisten of subscriptions.splice(0)) void unlisten().catch(() => {});
  };
}
