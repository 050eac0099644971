// @vitest-environment jsdom
import { Blob as NodeBlob } from "node:buffer";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { makeTask as task } from "../../test/tasks";
import { migratedTestDatabase, type TestDatabase } from "../../test/sqlDatabase";
import { installFakeBridge, removeFakeBridge } from "../../test/fakeBridge";
import { useStore } from "../data/store";
import {
  paintWallpaper,
  refreshWallpaper,
  refreshWallpaperAtLaunch,
  turnWallpaperOff,
  WALLPAPER_RECORD_LOST,
  WALLPAPER_RECORD_LOST_TOAST,
} from "./wallpaper";

// The 2D context's drawing calls, in order, with the state each one used.
type Drawn =
  | { op: "fillRect"; fillStyle: string; rect: number[] }
  | { op: "fillText"; fillStyle: string; font: string; baseline: string; text: string; x: number; y: number };

let drawn: Drawn[];
let canvasSize: { width: number; height: number };
let blob: Blob | null;
let contextAvailable: boolean;

function recordingContext(canvas: HTMLCanvasElement) {
  const ctx = {
    fillStyle: "",
    font: "",
    textBaseline: "alphabetic",
    fillRect: (...rect: number[]) => {
      canvasSize = { width: canvas.width, height: canvas.height };
      drawn.push({ op: "fillRect", fillStyle: ctx.fillStyle, rect });
    },
    fillText: (text: string, x: number, y: number) =>
      drawn.push({ op: "fillText", fillStyle: ctx.fillStyle, font: ctx.font, baseline: ctx.textBaseline, text, x, y }),
  };
  return ctx;
}

const NOW = new Date(2026, 2, 10, 9, 30); // a Tuesday
const DATE = NOW.toLocaleDateString(undefined, { weekday: "long", month: "long", day: "numeric" });

beforeEach(() => {
  drawn = [];
  // jsdom's Blob cannot hand its bytes out; the web view's can, as Node's does.
  blob = new NodeBlob([new Uint8Array([0x89, 0x50, 0x4e, 0x47])], { type: "image/png" }) as unknown as Blob;
  contextAvailable = true;
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (this: HTMLCanvasElement) {
    return (contextAvailable ? recordingContext(this) : null) as never;
  });
  vi.spyOn(HTMLCanvasElement.prototype, "toBlob").mockImplementation((callback: BlobCallback, type?: string) => {
    expect(type).toBe("image/png");
    callback(blob);
  });
  setScreen(1920, 1080);
});
afterEach(() => vi.restoreAllMocks());

function setScreen(width: number, height: number) {
  vi.spyOn(window.screen, "width", "get").mockReturnValue(width);
  vi.spyOn(window.screen, "height", "get").mockReturnValue(height);
}

const texts = () => drawn.filter((d) => d.op === "fillText").map((d) => d.op === "fillText" && [d.text, d.fillStyle, d.font, d.x, d.y]);

describe("painting", () => {
  it("paints the date and 'Nothing on the docket.' when no task is open", async () => {
    await paintWallpaper([task("done", { status: "done" })], NOW);
    expect(drawn[0]).toEqual({ op: "fillRect", fillStyle: "#0e0d0b", rect: [0, 0, 1920, 1080] });
    expect(texts()).toEqual([
      [DATE, "#8a8377", "28px Georgia, serif", 80, 70],
      ["Nothing on the docket.", "#8a8377", "36px Georgia, serif", 80, 200],
    ]);
    expect(drawn.every((d) => d.op !== "fillText" || d.baseline === "top")).toBe(true);
  });

  it("numbers the open top-level tasks by rank, labels their category, and leaves out every other kind", async () => {
    const tasks = [
      task("low", { title: "Renew the passport", urgency: 20, importance: 20, category: "admin" }),
      task("heading", { title: "A heading", kind: "heading", urgency: 99 }),
      task("sub", { title: "A subtask", parentId: "low", urgency: 99 }),
      task("snoozed", { title: "Snoozed", status: "snoozed", urgency: 99 }),
      task("done", { title: "Done", status: "done", urgency: 99 }),
      task("archived", { title: "Archived", status: "archived", urgency: 99 }),
      task("high", { title: "Call the bank", urgency: 90, importance: 80, category: "call" }),
      task("other", { title: "Water the plants", urgency: 10, importance: 10, category: "other" }),
    ];
    await paintWallpaper(tasks, NOW);
    expect(texts()).toEqual([
      [DATE, "#8a8377", "28px Georgia, serif", 80, 70],
      ["01", "#e9a23b", "48px Georgia, serif", 80, 220],
      ["Call the bank", "#f2ede4", "52px Georgia, serif", 180, 214],
      ["Call", "#8a8377", "26px Georgia, serif", 180, 276],
      ["02", "#e9a23b", "48px Georgia, serif", 80, 350],
      ["Renew the passport", "#f2ede4", "52px Georgia, serif", 180, 344],
      ["Admin", "#8a8377", "26px Georgia, serif", 180, 406],
      ["03", "#e9a23b", "48px Georgia, serif", 80, 480],
      ["Water the plants", "#f2ede4", "52px Georgia, serif", 180, 474],
    ]);
  });

  it("keeps five rows, titles whole, ties in the order given", async () => {
    const long = "A title far longer than any screen is wide ".repeat(4);
    const tasks = Array.from({ length: 7 }, (_, i) => task(`t${i}`, { title: i === 0 ? long : `Same score ${i}` }));
    await paintWallpaper(tasks, NOW);
    const titles = drawn.filter((d) => d.op === "fillText" && d.font.startsWith("52px")).map((d) => d.op === "fillText" && d.text);
    expect(titles).toEqual([long, "Same score 1", "Same score 2", "Same score 3", "Same score 4"]);
  });

  it.each([
    ["a screen of 0 x 0", 0, 0, 1920, 1080, ["28px Georgia, serif", 80, 70], ["52px Georgia, serif", 180, 214]],
    ["a screen without a height", 2560, Number.NaN, 1920, 1080, ["28px Georgia, serif", 80, 70], ["52px Georgia, serif", 180, 214]],
    ["a screen 2160 tall", 3840, 2160, 3840, 2160, ["56px Georgia, serif", 160, 140], ["104px Georgia, serif", 360, 428]],
    ["a screen 900 tall", 1440, 900, 1440, 900, ["23px Georgia, serif", 80 * (900 / 1080), 70 * (900 / 1080)], ["43px Georgia, serif", 150, 214 * (900 / 1080)]],
  ])("scales positions and font sizes with the height: %s", async (_, w, h, width, height, dateAt, titleAt) => {
    setScreen(w, h);
    await paintWallpaper([task("a", { title: "Only" })], NOW);
    expect(canvasSize).toEqual({ width, height });
    expect(drawn[0]).toMatchObject({ rect: [0, 0, width, height] });
    const [date, , title] = drawn.filter((d) => d.op === "fillText").map((d) => d.op === "fillText" && [d.font, d.x, d.y]);
    expect(date).toEqual(dateAt);
    expect(title).toEqual(titleAt);
  });

  it("rejects without a 2D context and when the encoder yields nothing", async () => {
    contextAvailable = false;
    await expect(paintWallpaper([], NOW)).rejects.toThrow(new Error("wallpaper: 2d canvas context unavailable"));
    contextAvailable = true;
    blob = null;
    await expect(paintWallpaper([], NOW)).rejects.toThrow(new Error("wallpaper: canvas.toBlob returned null"));
  });
});

describe("refreshing", () => {
  afterEach(removeFakeBridge);

  it("saves the PNG's bytes as numbers, then applies it; a failed save applies nothing", async () => {
    const bridge = installFakeBridge();
    await refreshWallpaper([task("a")]);
    expect(bridge.calls).toEqual([
      { cmd: "save_wallpaper_png", args: { bytes: [0x89, 0x50, 0x4e, 0x47] } },
      { cmd: "apply_wallpaper_overlay", args: {} },
    ]);
    bridge.calls.length = 0;
    bridge.reply("save_wallpaper_png", () => {
      throw "wallpaper data is not a PNG";
    });
    await expect(refreshWallpaper([])).rejects.toBe("wallpaper data is not a PNG");
    expect(bridge.calls.map((c) => c.cmd)).toEqual(["save_wallpaper_png"]);
  });

  it("at launch paints the active case's open tasks only, and only logs a failure", async () => {
    const bridge = installFakeBridge();
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    const tasks = [
      task("mine", { title: "Mine", caseId: "home" }),
      task("done", { title: "Done here", caseId: "home", status: "done" }),
      task("other", { title: "Elsewhere", caseId: "tasks", urgency: 99 }),
    ];
    await refreshWallpaperAtLaunch(tasks, "home");
    expect(texts().map((t) => t && t[0]).slice(1)).toEqual(["01", "Mine"]);
    expect(bridge.calls.map((c) => c.cmd)).toEqual(["save_wallpaper_png", "apply_wallpaper_overlay"]);
    bridge.reply("apply_wallpaper_overlay", () => {
      throw "desktop wallpaper setting picture-uri is not writable";
    });
    await expect(refreshWallpaperAtLaunch(tasks, "home")).resolves.toBeUndefined();
    expect(errors).toHaveBeenCalledWith("wallpaper: could not paint the overlay", "desktop wallpaper setting picture-uri is not writable");
  });

  it("at launch says a lost record of the user's own wallpaper in a toast", async () => {
    const bridge = installFakeBridge();
    vi.spyOn(console, "error").mockImplementation(() => {});
    useStore.setState({ toast: null });
    bridge.reply("apply_wallpaper_overlay", () => {
      throw WALLPAPER_RECORD_LOST;
    });
    await refreshWallpaperAtLaunch([], "tasks");
    expect(useStore.getState().toast?.text).toBe(WALLPAPER_RECORD_LOST_TOAST);
  });

  it("answers the apply's failure", async () => {
    const bridge = installFakeBridge();
    bridge.reply("apply_wallpaper_overlay", () => {
      throw "current wallpaper path is empty; refusing to apply overlay";
    });
    await expect(refreshWallpaper([])).rejects.toBe("current wallpaper path is empty; refusing to apply overlay");
  });
});

describe("turning off", () => {
  let t: TestDatabase;
  beforeEach(async () => {
    t = await migratedTestDatabase();
  });
  afterEach(() => t.stop());

  const legacy = async () =>
    (await t.handle.select<{ value: string }>("SELECT value FROM settings WHERE key = 'wallpaperBackup'")).map((r) => r.value);
  const restores = () => t.bridge.calls.filter((c) => c.cmd === "restore_original_wallpaper").map((c) => c.args);

  it.each([
    ["no legacy record", null, null, []],
    ["a legacy path, forgotten once restored", "/home/me/Pictures/lake.jpg", "/home/me/Pictures/lake.jpg", []],
    ["an empty legacy value, sent and kept", "", "", [""]],
  ])("%s", async (_, stored, sent, left) => {
    if (stored !== null) await t.handle.execute("INSERT INTO settings (key, value) VALUES ('wallpaperBackup', $1)", [stored]);
    await turnWallpaperOff();
    expect(restores()).toEqual([{ legacyPath: sent }]);
    expect(await legacy()).toEqual(left);
  });

  it("keeps the legacy record when the restore fails", async () => {
    await t.handle.execute("INSERT INTO settings (key, value) VALUES ('wallpaperBackup', '/gone.jpg')");
    t.bridge.reply("restore_original_wallpaper", () => {
      throw "wallpaper path could not be resolved: /gone.jpg";
    });
    await expect(turnWallpaperOff()).rejects.toBe("wallpaper path could not be resolved: /gone.jpg");
    expect(await legacy()).toEqual(["/gone.jpg"]);
  });
});
