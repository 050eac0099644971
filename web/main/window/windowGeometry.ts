// The main window reopens where it was left. Its placement is kept in five rows of the settings
// table, written directly (never validated, synced or flashed like a user setting): whether it was
// maximized, its outer top-left corner and its inner size, in physical pixels. While the window
// lives, the rows are written 500 ms after the last move or resize; at start native code reads them
// and places the window before the page runs (src/shell/window_geometry.h, the same rules).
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

export const DEFAULT_GEOMETRY: Readonly<WindowGeometry> = { maximized: true, x: null, y: null, w: null, h: null };

const NUMBER_KEYS = { "window.x": "x", "window.y": "y", "window.w": "w", "window.h": "h" } as const;
const WRITE = "INSERT OR REPLACE INTO settings (key,value) VALUES ($1,$2)";

/**
 * A base-10 integer read from the start of the text; none for a text that does not start with one
 * and for a number too large to be a whole pixel count (it would not survive arithmetic).
 */
function leadingInteger(text: string): number | null {
  const n = parseInt(text, 10);
  return Number.isSafeInteger(n) ? n : null;
}

/** The geometry the rows describe: the defaults, changed by each `window.` row this reads. */
export function geometryFromRows(rows: readonly { key: string; value: unknown }[]): WindowGeometry {
  const geometry: WindowGeometry = { ...DEFAULT_GEOMETRY };
  for (const { key, value } of rows) {
    const text = String(value ?? "");
    if (key === "window.maximized") geometry.maximized = text === "true";
    else if (Object.hasOwn(NUMBER_KEYS, key)) geometry[NUMBER_KEYS[key as keyof typeof NUMBER_KEYS]] = leadingInteger(text);
  }
  return geometry;
}

export async function readWindowGeometry(): Promise<WindowGeometry> {
  const rows = await database().select<{ key: string; value: unknown }>("SELECT key, value FROM settings WHERE key LIKE 'window.%'");
  return geometryFromRows(rows);
}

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
    // The last normal rectangle stays in the rows, so un-maximizing after a restart returns to it.
    await writeWindowGeometry({ ...(await readWindowGeometry()), maximized: true });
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
