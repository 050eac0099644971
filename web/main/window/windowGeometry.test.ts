// Window placement: the rows written on the program's SQL service, and the tracker against a
// recording stand-in for the platform's window. (Native code restores the window from the rows:
// tests/shell/window_geometry_test.cpp.)
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { migratedTestDatabase, type TestDatabase } from "../../test/sqlDatabase";
import type { PhysicalPosition, PhysicalSize } from "../../platform/window";
import { trackWindowGeometry, writeNormalPlacement, type GeometryWindow } from "./windowGeometry";

/**
 * A stand-in window: its state is set by the test. `holdMaximizedAnswer` makes the next
 * `isMaximized` answer what the state was when asked only once the function it answers is called.
 */
function fakeWindow(state: { visible?: boolean; minimized?: boolean; maximized?: boolean; x?: number } = {}) {
  const handlers: Array<() => void> = [];
  const unlistened: number[] = [];
  let release: () => void = () => {};
  const looks = { maximized: 0 };
  const gate = { subscriptions: Promise.resolve(), maximizedAnswer: null as Promise<void> | null };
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
    isMaximized: async () => {
      looks.maximized++;
      const answer = state.maximized ?? false;
      const held = gate.maximizedAnswer;
      gate.maximizedAnswer = null;
      if (held) await held;
      return answer;
    },
    outerPosition: async () => ({ x: state.x ?? 30, y: 40 }) as PhysicalPosition,
    innerSize: async () => ({ width: 900, height: 700 }) as PhysicalSize,
    onResized: subscribe,
    onMoved: subscribe,
  };
  return {
    win,
    looks,
    unlistened,
    fire: () => handlers.forEach((h) => h()),
    holdSubscriptions() {
      gate.subscriptions = new Promise((r) => (release = r));
    },
    releaseSubscriptions: () => release(),
    holdMaximizedAnswer() {
      let open: () => void = () => {};
      gate.maximizedAnswer = new Promise((r) => (open = r));
      return open;
    },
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

  const NEW = { "window.h": "700", "window.maximized": "false", "window.w": "900", "window.x": "30", "window.y": "40" };
  const OLD = { "window.h": "600", "window.maximized": "true", "window.w": "800", "window.x": "1", "window.y": "2" };
  const storeOld = async () => {
    await writeNormalPlacement({ x: 1, y: 2, w: 800, h: 600 });
    await t.handle.execute("UPDATE settings SET value = 'true' WHERE key = 'window.maximized'");
    writesBefore += writes();
  };
  /** A tracker on `fake` that has written its first placement (after one move). */
  const trackedOnce = async (fake: ReturnType<typeof fakeWindow>) => {
    const stop = trackWindowGeometry(fake.win);
    await vi.waitFor(() => expect(fake.unlistened).toEqual([]));
    await Promise.resolve();
    fake.fire();
    vi.advanceTimersByTime(500);
    return stop;
  };

  it("writes a normal placement as whole pixels", async () => {
    await writeNormalPlacement({ x: 10.4, y: -3, w: 800.6, h: 599.5 });
    expect(await stored()).toEqual({ "window.h": "600", "window.maximized": "false", "window.w": "801", "window.x": "10", "window.y": "-3" });
  });

  it("leaves the old placement whole when the program stops part way through writing a new one", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    await storeOld();
    // Only the first statement of the write reaches the database; the program is gone after it.
    let statements = 0;
    t.bridge.reply("plugin:sql|execute", (args) => {
      if (++statements > 1) throw "the program has quit";
      return t.host.request("execute", args as Record<string, unknown>);
    });
    const stop = await trackedOnce(fakeWindow());
    await vi.waitFor(async () => expect(await stored()).not.toEqual(OLD));
    await new Promise((r) => setImmediate(r));
    expect([OLD, NEW]).toContainEqual(await stored());
    stop();
  });

  it("writes what the window looked like last, also when an earlier look is answered late", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    // Statements on their way to the database, to tell when the tracker has nothing left to write.
    let inFlight = 0;
    for (const cmd of ["execute", "select"] as const) {
      t.bridge.reply(`plugin:sql|${cmd}`, async (args) => {
        inFlight++;
        try {
          return await t.host.request(cmd, args as Record<string, unknown>);
        } finally {
          inFlight--;
        }
      });
    }
    const settled = async () => {
      await vi.waitFor(() => expect([writes() >= 2, inFlight]).toEqual([true, 0]));
      for (let i = 0; i < 5; i++) await new Promise((r) => setImmediate(r));
      expect(inFlight).toBe(0);
    };
    const state = { maximized: true, x: 30 };
    const fake = fakeWindow(state);
    const releaseFirstLook = fake.holdMaximizedAnswer();
    const stop = await trackedOnce(fake);
    await vi.waitFor(() => expect(fake.looks.maximized).toBe(1)); // looked while maximized; the answer is held
    Object.assign(state, { maximized: false, x: 55 });
    fake.fire();
    vi.advanceTimersByTime(500);
    for (let i = 0; i < 5; i++) await new Promise((r) => setImmediate(r));
    releaseFirstLook();
    await settled();
    expect(await stored()).toEqual({ ...NEW, "window.x": "55" });
    stop();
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
    await vi.waitFor(() => expect(writes()).toBe(1));
    expect(await stored()).toEqual(NEW);
    stop();
    expect(fake.unlistened).toHaveLength(2);
  });

  it("keeps the last normal rectangle while maximized and writes nothing while hidden or iconic", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    await writeNormalPlacement({ x: 1, y: 2, w: 800, h: 600 });
    writesBefore += writes();
    const state = { maximized: true, visible: true, minimized: false };
    const fake = fakeWindow(state);
    const stop = trackWindowGeometry(fake.win);
    await vi.waitFor(() => expect(fake.unlistened).toEqual([]));
    await Promise.resolve();
    fake.fire();
    vi.advanceTimersByTime(500);
    await vi.waitFor(() => expect(writes()).toBe(1));
    expect(await stored()).toEqual(OLD);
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
