// The wallpaper overlay: the date and the five highest-ranked open tasks painted on a dark picture
// the size of the screen, handed to the back end, which makes it the desktop wallpaper; and putting
// the user's own wallpaper back.
import { callProgram, COMMANDS } from "../services/program";
import { rankTasks } from "../brief/ranking";
import { database } from "../data/db";
import type { Task, TaskCategory } from "../data/records";
import { useStore } from "../data/store";

/** A fixed palette: the picture does not follow the skin. */
export const WALLPAPER_COLOURS = { background: "#0e0d0b", title: "#f2ede4", dim: "#8a8377", accent: "#e9a23b" } as const;

export const WALLPAPER_CATEGORY_LABELS: Readonly<Partial<Record<TaskCategory, string>>> = {
  call: "Call",
  order: "Order",
  errand: "Errand",
  admin: "Admin",
  research: "Research",
  log: "Log",
  setup: "Setup",
};

const FALLBACK_SIZE = { width: 1920, height: 1080 };
const ROWS = 5;
const FONT_FAMILY = "Georgia, serif";

/** The earlier versions' record of the user's wallpaper, in the settings table. */
const LEGACY_BACKUP_KEY = "wallpaperBackup";

/**
 * The back end's answer to an apply or a restore that found its record of the user's own wallpaper
 * empty or unreadable: the record is gone, and the wallpaper it stood for cannot be brought back.
 */
export const WALLPAPER_RECORD_LOST =
  "wallpaper backup record was empty or unreadable and was removed: the wallpaper before the overlay is not known";
export const WALLPAPER_RECORD_LOST_TOAST =
  "The record of your own wallpaper was lost, so it cannot be put back. Choose it again in your desktop settings.";

/**
 * Writes a failed painting or restore to the console; a lost record of the user's wallpaper is also
 * said in a toast, since switching the overlay off will not bring that wallpaper back.
 */
export function reportWallpaperFailure(what: string, error: unknown): void {
  console.error(what, error);
  if (error === WALLPAPER_RECORD_LOST) useStore.getState().showToast(WALLPAPER_RECORD_LOST_TOAST);
}

function screenSize(): { width: number; height: number } {
  const width = globalThis.screen?.width;
  const height = globalThis.screen?.height;
  if (!(width > 0) || !(height > 0)) return FALLBACK_SIZE;
  return { width, height };
}

/** Paints the picture for `tasks` at `now` and resolves to its PNG bytes. */
export async function paintWallpaper(tasks: readonly Task[], now: Date = new Date()): Promise<Blob> {
  const { width, height } = screenSize();
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext("2d");
  if (!ctx) throw new Error("wallpaper: 2d canvas context unavailable");

  ctx.fillStyle = WALLPAPER_COLOURS.background;
  ctx.fillRect(0, 0, width, height);
  // Positions scale with the height unrounded; font sizes are whole pixels.
  const u = height / 1080;
  ctx.textBaseline = "top";
  const text = (colour: string, size: number, line: string, x: number, y: number) => {
    ctx.fillStyle = colour;
    ctx.font = `${Math.round(size * u)}px ${FONT_FAMILY}`;
    ctx.fillText(line, x * u, y * u);
  };

  const date = now.toLocaleDateString(undefined, { weekday: "long", month: "long", day: "numeric" });
  text(WALLPAPER_COLOURS.dim, 28, date, 80, 70);
  const top = rankTasks(tasks, now).slice(0, ROWS);
  if (top.length === 0) {
    text(WALLPAPER_COLOURS.dim, 36, "Nothing on the docket.", 80, 200);
  }
  top.forEach((task, i) => {
    const y = 220 + 130 * i;
    text(WALLPAPER_COLOURS.accent, 48, String(i + 1).padStart(2, "0"), 80, y);
    text(WALLPAPER_COLOURS.title, 52, task.title, 180, y - 6);
    const label = WALLPAPER_CATEGORY_LABELS[task.category];
    if (label) text(WALLPAPER_COLOURS.dim, 26, label, 180, y + 56);
  });

  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
  if (!blob) throw new Error("wallpaper: canvas.toBlob returned null");
  return blob;
}

/** On the page's performance timeline: painting and encoding, and the whole way to the applied wallpaper. */
export const WALLPAPER_MEASURES = { painted: "vl:wallpaper-painted", applied: "vl:wallpaper-applied" } as const;

/** Paints the picture for `tasks`, has the back end store it, then makes it the wallpaper. */
export async function refreshWallpaper(tasks: readonly Task[]): Promise<void> {
  const start = performance.now();
  const png = await paintWallpaper(tasks);
  performance.measure(WALLPAPER_MEASURES.painted, { start });
  const bytes = Array.from(new Uint8Array(await png.arrayBuffer()));
  await callProgram(COMMANDS.saveWallpaperPng, { bytes });
  await callProgram(COMMANDS.applyWallpaperOverlay);
  performance.measure(WALLPAPER_MEASURES.applied, { start });
}

/** Puts the user's own wallpaper back; forgets the earlier versions' record once that worked. */
export async function turnWallpaperOff(): Promise<void> {
  const rows = await database().select<{ value: string | null }>("SELECT value FROM settings WHERE key = $1", [
    LEGACY_BACKUP_KEY,
  ]);
  const legacyPath = rows.length > 0 ? rows[0].value : null;
  await callProgram(COMMANDS.restoreOriginalWallpaper, { legacyPath });
  if (typeof legacyPath === "string" && legacyPath !== "") {
    await database().execute("DELETE FROM settings WHERE key = $1", [LEGACY_BACKUP_KEY]);
  }
}

/**
 * The launch's painting: the open tasks of the active case (ranking then keeps the top-level,
 * non-heading ones). A failure is reported (reportWallpaperFailure); nothing retries before the next
 * launch.
 */
export async function refreshWallpaperAtLaunch(tasks: readonly Task[], activeCaseId: string): Promise<void> {
  try {
    await refreshWallpaper(tasks.filter((t) => t.caseId === activeCaseId && t.status === "open"));
  } catch (error) {
    reportWallpaperFailure("wallpaper: could not paint the overlay", error);
  }
}
