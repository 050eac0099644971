// The main window reopens where it was left. Its placement is kept in five rows of the settings
// table, written directly (never validated, synced or flashed like a user setting): whether it was
// maximized, its outer top-left corner and its inner size, in physical pixels. While the window
// lives, the rows are written 500 ms after the last move or resize; at start native code reads them
// and places the window before the page runs (src/shell/window_geometry.h, the same rules).
import { database } from "../data/db";
import type { UnlistenFn } from "../../platform/event";
import type { PhysicalPosition, PhysicalSize } from "../../platform/window";

/** A normal (not maximized) window's outer top-left corner and inner size, in physical pixels. */
export interface Placement {
  x: number;
  y: number;
  w: number;
  h: number;
}

export const TRACK_DELAY_MS = 500;

// One statement for all rows it writes, so that a quit, a crash or a failed write part way leaves
// the rows as they were: a new corner beside the old size reads as no size, which reopens the
// window maximized.
const WRITE_NORMAL =
  "INSERT OR REPLACE INTO settings (key,value) VALUES ('window.maximized','false'),('window.x',$1),('window.y',$2),('window.w',$3),('window.h',$4)";
// Maximized: the last normal rectangle stays in the rows, so un-maximizing after a restart returns to it.
const WRITE_MAXIMIZED = "INSERT OR REPLACE INTO settings (key,value) VALUES ('window.maximized','true')";

/** Writes a normal window's placement, rounded to whole pixels. Rejects with the write's failure. */
export async function writeNormalPlacement(p: Placement): Promise<void> {
  await database().execute(WRITE_NORMAL, [p.x, p.y, p.w, p.h].map((n) => String(Math.round(n))));
}

/** Marks the window maximized, keeping the last normal rectangle. Rejects with the write's failure. */
async function writeMaximized(): Promise<void> {
  await database().execute(WRITE_MAXIMIZED);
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
  if (await win.isMaximized()) return writeMaximized();
  const [position, size] = await Promise.all([win.outerPosition(), win.innerSize()]);
  await writeNormalPlacement({ x: position.x, y: position.y, w: size.width, h: size.height });
}

/**
 * Writes the placement 500 ms after the last move or resize. One placement is looked at and written
 * at a time, each after the one before has been written, so that an older look at the window never
 * lands after a newer one. Answers the stop: it cancels a pending write and drops both
 * subscriptions, also those that only arrive after it was called.
 */
export function trackWindowGeometry(win: GeometryWindow): () => void {
  let stopped = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const subscriptions: UnlistenFn[] = [];

  let writing: Promise<void> = Promise.resolve();
  const fire = () => {
    writing = writing.then(() =>
      rememberPlacement(win).catch((error) => console.error("window: could not remember geometry", error)),
    );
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
