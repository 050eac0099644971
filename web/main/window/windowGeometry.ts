// The main window reopens where it was left. Its placement is kept in five rows of the settings
// table, written directly (never validated, synced or flashed like a user setting): whether it was
// maximized, its outer top-left corner and its inner size, in physical pixels. At start the rows
// are fitted onto a monitor that exists now; while the window lives, the rows are written 500 ms
// after the last move or resize.
import { database } from "../data/db";
import type { UnlistenFn } from "../../platform/event";
import { PhysicalPosition, PhysicalSize } from "../../platform/window";

export interface WindowGeometry {
  maximized: boolean;
  x: number | null;
  y: number | null;
  w: number | null;
  h: number | null;
}

export interface MonitorRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The smallest inner size the window's configuration allows. */
export const MIN_WIDTH = 420;
export const MIN_HEIGHT = 480;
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

/**
 * The rectangle to place the window at: on the first monitor holding the stored rectangle's centre
 * (else the first monitor), no larger than that monitor and no smaller than the smallest size, and
 * moved inside it. Null without a whole stored rectangle or without monitors.
 */
export function fitToMonitors(g: WindowGeometry, monitors: readonly MonitorRect[]): MonitorRect | null {
  const { x, y, w, h } = g;
  if (x === null || y === null || w === null || h === null || monitors.length === 0 || w < 1 || h < 1) return null;
  const cx = x + w / 2;
  const cy = y + h / 2;
  const m = monitors.find((m) => cx >= m.x && cx < m.x + m.width && cy >= m.y && cy < m.y + m.height) ?? monitors[0];
  const width = Math.max(MIN_WIDTH, Math.min(w, m.width));
  const height = Math.max(MIN_HEIGHT, Math.min(h, m.height));
  return {
    x: Math.max(m.x, Math.min(x, m.x + m.width - width)),
    y: Math.max(m.y, Math.min(y, m.y + m.height - height)),
    width,
    height,
  };
}

/** What the geometry code needs of the platform's window (the page API's `Window` has it). */
export interface GeometryWindow {
  maximize(): Promise<void>;
  setSize(size: PhysicalSize): Promise<void>;
  setPosition(position: PhysicalPosition): Promise<void>;
  isVisible(): Promise<boolean>;
  isMinimized(): Promise<boolean>;
  isMaximized(): Promise<boolean>;
  outerPosition(): Promise<PhysicalPosition>;
  innerSize(): Promise<PhysicalSize>;
  onResized(handler: () => void): Promise<UnlistenFn>;
  onMoved(handler: () => void): Promise<UnlistenFn>;
}

/** The monitors to fit onto: every available one, or the primary alone when the list is empty. */
export type MonitorSource = () => Promise<MonitorRect[]>;

/**
 * Places the window (created hidden) from the stored rows before it is first shown: maximized when
 * they say so or when they hold no rectangle that fits; else at the fitted inner size, then the
 * fitted outer position. Rejects with the first failure.
 */
export async function restoreWindowGeometry(win: GeometryWindow, monitors: MonitorSource): Promise<void> {
  const stored = await readWindowGeometry();
  if (stored.maximized) {
    await win.maximize();
    return;
  }
  const fitted = fitToMonitors(stored, await monitors());
  if (!fitted) {
    await win.maximize();
    return;
  }
  await win.setSize(new PhysicalSize(fitted.width, fitted.height));
  await win.setPosition(new PhysicalPosition(fitted.x, fitted.y));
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

/** The screen's monitors as whole rectangles (not work areas), from the platform's window API. */
export async function screenMonitors(): Promise<MonitorRect[]> {
  const { availableMonitors, primaryMonitor } = await import("../../platform/window");
  const rect = (m: { position: PhysicalPosition; size: PhysicalSize }): MonitorRect => ({
    x: m.position.x,
    y: m.position.y,
    width: m.size.width,
    height: m.size.height,
  });
  const all = await availableMonitors();
  if (all.length > 0) return all.map(rect);
  const primary = await primaryMonitor();
  return primary ? [rect(primary)] : [];
}
