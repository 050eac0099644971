import { afterEach, beforeEach, describe, expect, it } from "vitest";
import {
  availableMonitors,
  currentMonitor,
  cursorPosition,
  getCurrentWindow,
  LogicalPosition,
  LogicalSize,
  monitorFromPoint,
  PhysicalPosition,
  PhysicalSize,
  primaryMonitor,
  Window,
} from "./window";
import { installFakeBridge, removeFakeBridge, type FakeBridge } from "../test/fakeBridge";

let bridge: FakeBridge;
beforeEach(() => {
  bridge = installFakeBridge("panel");
  bridge.reply("plugin:event|listen", () => 1);
});
afterEach(removeFakeBridge);

const wireMonitor = {
  name: "HDMI-1",
  size: { width: 2560, height: 1440 },
  position: { x: 1920, y: 0 },
  scaleFactor: 1.5,
  workArea: { position: { x: 1920, y: 0 }, size: { width: 2560, height: 1400 } },
};

describe("Window operations", () => {
  it("is the page's own window", () => {
    expect(getCurrentWindow().label).toBe("panel");
  });

  it.each([
    ["show", "show"],
    ["hide", "hide"],
    ["setFocus", "set_focus"],
    ["maximize", "maximize"],
    ["unmaximize", "unmaximize"],
    ["toggleMaximize", "toggle_maximize"],
    ["unminimize", "unminimize"],
    ["startDragging", "start_dragging"],
    ["scaleFactor", "scale_factor"],
    ["isVisible", "is_visible"],
    ["isFocused", "is_focused"],
    ["isMaximized", "is_maximized"],
    ["isMinimized", "is_minimized"],
    ["isDecorated", "is_decorated"],
    ["isResizable", "is_resizable"],
    ["title", "title"],
    ["theme", "theme"],
  ] as const)("%s calls plugin:window|%s with the label", async (method, op) => {
    bridge.reply(`plugin:window|${op}`, () => "reply");
    await expect(new Window("main")[method]()).resolves.toBe("reply");
    expect(bridge.calls).toEqual([{ cmd: `plugin:window|${op}`, args: { label: "main" } }]);
  });

  it("sends sizes and positions with their kind", async () => {
    const w = new Window("main");
    await w.setSize(new LogicalSize(1100, 760));
    await w.setSize(new PhysicalSize(1650, 1140));
    await w.setPosition(new LogicalPosition(10, 20));
    await w.setPosition(new PhysicalPosition(-5, 7));
    expect(bridge.calls.map((c) => c.args)).toEqual([
      { label: "main", value: { type: "Logical", width: 1100, height: 760 } },
      { label: "main", value: { type: "Physical", width: 1650, height: 1140 } },
      { label: "main", value: { type: "Logical", x: 10, y: 20 } },
      { label: "main", value: { type: "Physical", x: -5, y: 7 } },
    ]);
    expect(bridge.calls.map((c) => c.cmd)).toEqual([
      "plugin:window|set_size",
      "plugin:window|set_size",
      "plugin:window|set_position",
      "plugin:window|set_position",
    ]);
  });

  it("answers sizes and positions in physical pixels", async () => {
    bridge.reply("plugin:window|inner_size", () => ({ width: 1650, height: 1140 }));
    bridge.reply("plugin:window|outer_size", () => ({ width: 1666, height: 1180 }));
    bridge.reply("plugin:window|inner_position", () => ({ x: 8, y: 31 }));
    bridge.reply("plugin:window|outer_position", () => ({ x: 0, y: 0 }));
    const w = new Window("main");
    const inner = await w.innerSize();
    expect(inner).toBeInstanceOf(PhysicalSize);
    expect(inner.toLogical(1.5)).toEqual(new LogicalSize(1100, 760));
    expect(await w.outerSize()).toEqual(new PhysicalSize(1666, 1180));
    expect(await w.innerPosition()).toEqual(new PhysicalPosition(8, 31));
    expect(await w.outerPosition()).toEqual(new PhysicalPosition(0, 0));
    expect(new LogicalPosition(10, 20).toPhysical(2)).toEqual(new PhysicalPosition(20, 40));
  });

  it("passes a refusal through", async () => {
    bridge.reply("plugin:window|show", () => {
      throw "Command plugin:window|show not allowed by ACL";
    });
    await expect(getCurrentWindow().show()).rejects.toBe("Command plugin:window|show not allowed by ACL");
  });
});

describe("window events", () => {
  it("listens on its own window and converts the payloads", async () => {
    const w = new Window("main");
    const sizes: unknown[] = [];
    const moves: unknown[] = [];
    const scales: unknown[] = [];
    await w.onResized((e) => sizes.push(e.payload));
    await w.onMoved((e) => moves.push(e.payload));
    await w.onScaleChanged((e) => scales.push(e.payload));
    const listens = bridge.calls.map((c) => c.args as { event: string; target: unknown; handler: number });
    expect(listens.map((l) => [l.event, l.target])).toEqual([
      ["yx://resized", { kind: "Window", label: "main" }],
      ["yx://moved", { kind: "Window", label: "main" }],
      ["yx://scale-change", { kind: "Window", label: "main" }],
    ]);
    bridge.deliver(listens[0].handler, { event: "yx://resized", id: 1, payload: { width: 800, height: 600 } });
    bridge.deliver(listens[1].handler, { event: "yx://moved", id: 1, payload: { x: 3, y: 4 } });
    bridge.deliver(listens[2].handler, {
      event: "yx://scale-change",
      id: 1,
      payload: { scaleFactor: 2, size: { width: 10, height: 20 } },
    });
    expect(sizes).toEqual([new PhysicalSize(800, 600)]);
    expect(sizes[0]).toBeInstanceOf(PhysicalSize);
    expect(moves).toEqual([new PhysicalPosition(3, 4)]);
    expect(scales).toEqual([{ scaleFactor: 2, size: new PhysicalSize(10, 20) }]);
  });

  it("reports focus and blur as one flag and stops both together", async () => {
    let next = 50;
    bridge.reply("plugin:event|listen", () => next++);
    const flags: boolean[] = [];
    const unlisten = await new Window("main").onFocusChanged((e) => flags.push(e.payload));
    const [focus, blur] = bridge.calls.map((c) => (c.args as { handler: number }).handler);
    bridge.deliver(focus, { event: "yx://focus", id: 50, payload: null });
    bridge.deliver(blur, { event: "yx://blur", id: 51, payload: null });
    expect(flags).toEqual([true, false]);
    await unlisten();
    expect(bridge.calls.filter((c) => c.cmd === "plugin:event|unlisten").map((c) => c.args)).toEqual([
      { event: "yx://focus", eventId: 50 },
      { event: "yx://blur", eventId: 51 },
    ]);
  });

  it("passes close requests through", async () => {
    const seen: unknown[] = [];
    await new Window("main").onCloseRequested((e) => seen.push(e.event));
    const { event, handler } = bridge.calls[0].args as { event: string; handler: number };
    expect(event).toBe("yx://close-requested");
    bridge.deliver(handler, { event, id: 1, payload: null });
    expect(seen).toEqual(["yx://close-requested"]);
  });
});

describe("monitors", () => {
  it.each([
    ["currentMonitor", currentMonitor, "current_monitor"],
    ["primaryMonitor", primaryMonitor, "primary_monitor"],
  ] as const)("%s maps the reply, and null to null", async (_name, query, op) => {
    bridge.reply(`plugin:window|${op}`, () => wireMonitor);
    const monitor = await query();
    expect(monitor).toEqual({
      name: "HDMI-1",
      size: new PhysicalSize(2560, 1440),
      position: new PhysicalPosition(1920, 0),
      scaleFactor: 1.5,
      workArea: { position: new PhysicalPosition(1920, 0), size: new PhysicalSize(2560, 1400) },
    });
    expect(monitor?.workArea.size).toBeInstanceOf(PhysicalSize);
    bridge.reply(`plugin:window|${op}`, () => null);
    expect(await query()).toBeNull();
    expect(bridge.calls.map((c) => c.cmd)).toEqual([`plugin:window|${op}`, `plugin:window|${op}`]);
  });

  it("lists every monitor, finds one at a point and reads the pointer", async () => {
    bridge.reply("plugin:window|available_monitors", () => [wireMonitor, { ...wireMonitor, name: null }]);
    bridge.reply("plugin:window|monitor_from_point", () => null);
    bridge.reply("plugin:window|cursor_position", () => ({ x: 2000, y: 5 }));
    const all = await availableMonitors();
    expect(all.map((m) => m.name)).toEqual(["HDMI-1", null]);
    expect(await monitorFromPoint(-100, 50)).toBeNull();
    expect(await cursorPosition()).toEqual(new PhysicalPosition(2000, 5));
    expect(bridge.calls.map((c) => [c.cmd, c.args])).toEqual([
      ["plugin:window|available_monitors", {}],
      ["plugin:window|monitor_from_point", { x: -100, y: 50 }],
      ["plugin:window|cursor_position", {}],
    ]);
  });
});
