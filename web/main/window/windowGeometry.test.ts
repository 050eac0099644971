// Window geometry: the rows read and written on the program's SQL service, and the tracker against a
// recording stand-in for the platform's window. (Native code restores the window from the rows:
// tests/shell/window_geometry_test.cpp.)
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { migratedTestDatabase, type TestDatabase } from "../../test/sqlDatabase";
import type { PhysicalPosition, PhysicalSize } from "../../platform/window";
import { trackWindowGeometry, writeWindowGeometry, type GeometryWindow } from "./windowGeometry";

/** A stand-in window: its state is set by the test. */
function fakeWindow(state: { visible?: boolean; minimized?: boolean; maximized?: boolean } = {}) {
  const handlers: Array<() => void> = [];
  const unlistened: number[] = [];
  let release: () => void = () => {};
  const gate = { subscriptions: Promise.resolve() };
  const subscribe = async (handler: () => void) => {
    await gate.subscriptions;
    const n = handlers.push(handler);
    return async () => {
      unlistened.push(n);
    };
  };
  const win: GeometryWindow = {
    isVisible: async () => state.visible ?? true,
    isMinimized: async () => state.minimized ?? false,
    isMaximized: async () => state.maximized ?? false,
    outerPosition: async () => ({ x: 30, y: 40 }) as PhysicalPosition,
    innerSize: async () => ({ width: 900, height: 700 }) as PhysicalSize,
    onResized: subscribe,
    onMoved: subscribe,
  };
  return {
    win,
    unlistened,
    fire: () => handlers.forEach((h) => h()),
    holdSubscriptions() {
      gate.subscriptions = new Promise((r) => (release = r));
    },
    releaseSubscriptions: () => release(),
  };
}

describe("on the SQL service", () => {
  let t: TestDatabase;
  const stored = async () =>
    Object.fromEntries(
      ((await t.handle.select("SELECT key, value FROM settings WHERE key LIKE 'window.%' ORDER BY key")) as { key: string; value: string }[]).map(
        (r) => [r.key, r.value],
      ),
    );
  let writesBefore = 0;
  const writes = () => t.bridge.calls.filter((c) => c.cmd === "plugin:sql|execute").length - writesBefore;
  beforeEach(async () => {
    t = await migratedTestDatabase();
    writesBefore = 0;
    writesBefore = writes();
    vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(async () => {
    vi.useRealTimers();
    vi.restoreAllMocks();
    await t.stop();
  });

  it("writes five rows, rounded, with blanks for no number", async () => {
    await writeWindowGeometry({ maximized: false, x: 10.4, y: -3, w: 800.6, h: null });
    expect(await stored()).toEqual({ "window.h": "", "window.maximized": "false", "window.w": "801", "window.x": "10", "window.y": "-3" });
    expect(writes()).toBe(5);
  });

  it("writes once, 500 ms after the last of two seconds of moves", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const fake = fakeWindow();
    const stop = trackWindowGeometry(fake.win);
    await vi.waitFor(() => expect(fake.unlistened).toEqual([])); // subscribed
    await Promise.resolve();
    for (let ms = 0; ms < 2000; ms += 50) {
      fake.fire();
      vi.advanceTimersByTime(50);
    }
    expect(writes()).toBe(0);
    vi.advanceTimersByTime(449);
    expect(writes()).toBe(0);
    vi.advanceTimersByTime(1);
    await vi.waitFor(() => expect(writes()).toBe(5));
    expect(await stored()).toEqual({ "window.h": "700", "window.maximized": "false", "window.w": "900", "window.x": "30", "window.y": "40" });
    stop();
    expect(fake.unlistened).toHaveLength(2);
  });

  it("keeps the last normal rectangle while maximized and writes nothing while hidden or iconic", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    await writeWindowGeometry({ maximized: false, x: 1, y: 2, w: 800, h: 600 });
    writesBefore += writes();
    const state = { maximized: true, visible: true, minimized: false };
    const fake = fakeWindow(state);
    const stop = trackWindowGeometry(fake.win);
    await vi.waitFor(() => expect(fake.unlistened).toEqual([]));
    await Promise.resolve();
    fake.fire();
    vi.advanceTimersByTime(500);
    await vi.waitFor(() => expect(writes()).toBe(1));
    expect(await stored()).toEqual({ "window.h": "600", "window.maximized": "true", "window.w": "800", "window.x": "1", "window.y": "2" });
    for (const change of [{ visible: false }, { visible: true, minimized: true }]) {
      Object.assign(state, change);
      fake.fire();
      vi.advanceTimersByTime(500);
      await new Promise((r) => setImmediate(r));
      expect(writes()).toBe(1);
    }
    stop();
  });

  it("logs a failed write and goes on; a stop before the subscriptions exist drops them when they come", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    t.bridge.reply("plugin:sql|execute", () => {
      throw "disk I/O error";
    });
    const fake = fakeWindow();
    const stop = trackWindowGeometry(fake.win);
    await Promise.resolve();
    await Promise.resolve();
    fake.fire();
    vi.advanceTimersByTime(500);
    await vi.waitFor(() => expect(console.error).toHaveBeenCalledWith("window: could not remember geometry", "disk I/O error"));
    stop();

    const late = fakeWindow();
    late.holdSubscriptions();
    const stopEarly = trackWindowGeometry(late.win);
    stopEarly();
    late.releaseSubscriptions();
    await vi.waitFor(() => expect(late.unlistened).toHaveLength(2));
  });
});
