import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { emit, emitTo, listen, once, WindowEvent, type Event } from "./event";
import { installFakeBridge, removeFakeBridge, type FakeBridge } from "../test/fakeBridge";

let bridge: FakeBridge;
let nextEventId: number;
beforeEach(() => {
  bridge = installFakeBridge();
  nextEventId = 100;
  bridge.reply("plugin:event|listen", () => nextEventId++);
});
afterEach(removeFakeBridge);

/** The callback id the page registered in its n-th listen call. */
function handlerOf(call: number): number {
  const listens = bridge.calls.filter((c) => c.cmd === "plugin:event|listen");
  return (listens[call].args as { handler: number }).handler;
}

describe("listen", () => {
  it("registers with the event service and hands deliveries to the handler", async () => {
    const seen: Event<unknown>[] = [];
    await listen("vl://panel-ready", (e) => seen.push(e));
    const handler = handlerOf(0);
    expect(bridge.calls[0]).toEqual({
      cmd: "plugin:event|listen",
      args: { event: "vl://panel-ready", target: { kind: "Any" }, handler },
    });
    bridge.deliver(handler, { event: "vl://panel-ready", id: 100, payload: {} });
    expect(seen).toEqual([{ event: "vl://panel-ready", id: 100, payload: {} }]);
  });

  it.each([
    ["a window label", "panel", { kind: "Window", label: "panel" }],
    ["an explicit target", { kind: "Window", label: "main" }, { kind: "Window", label: "main" }],
    ["the any target", { kind: "Any" }, { kind: "Any" }],
  ] as const)("takes %s as the target", async (_name, target, wire) => {
    await listen("x", () => {}, { target });
    expect((bridge.calls[0].args as { target: unknown }).target).toEqual(wire);
  });

  it("unlistens once: forgets the callback and tells the service the event id", async () => {
    const seen: unknown[] = [];
    await listen("a", () => {});
    const unlisten = await listen("vl://panel-state", (e) => seen.push(e.payload));
    const handler = handlerOf(1);
    await unlisten();
    await unlisten();
    expect(bridge.unregistered).toEqual([handler]);
    expect(bridge.calls.filter((c) => c.cmd === "plugin:event|unlisten")).toEqual([
      { cmd: "plugin:event|unlisten", args: { event: "vl://panel-state", eventId: 101 } },
    ]);
    expect(bridge.deliver(handler, { event: "vl://panel-state", id: 101, payload: 1 })).toBe(false);
    expect(seen).toEqual([]);
  });

  it("leaves nothing registered when the service refuses", async () => {
    bridge.reply("plugin:event|listen", () => {
      throw "Command plugin:event|listen not allowed by ACL";
    });
    await expect(listen("x", () => {})).rejects.toBe("Command plugin:event|listen not allowed by ACL");
    expect(bridge.unregistered).toEqual([handlerOf(0)]);
    expect(bridge.isRegistered(handlerOf(0))).toBe(false);
  });
});

describe("once", () => {
  it("runs the handler for the first event only and unlistens by itself", async () => {
    const seen: unknown[] = [];
    await once<number>("tick", (e) => seen.push(e.payload));
    const handler = handlerOf(0);
    bridge.deliver(handler, { event: "tick", id: 100, payload: 1 });
    bridge.deliver(handler, { event: "tick", id: 100, payload: 2 });
    await Promise.resolve();
    expect(seen).toEqual([1]);
    expect(bridge.calls.filter((c) => c.cmd === "plugin:event|unlisten")).toEqual([
      { cmd: "plugin:event|unlisten", args: { event: "tick", eventId: 100 } },
    ]);
  });

  it("unlistens when the event arrived before the listen reply", async () => {
    const seen: unknown[] = [];
    bridge.reply("plugin:event|listen", (args) => {
      const { handler } = args as { handler: number };
      bridge.deliver(handler, { event: "early", id: 7, payload: "x" });
      return 7;
    });
    await once("early", (e) => seen.push(e.payload));
    expect(seen).toEqual(["x"]);
    expect(bridge.calls.filter((c) => c.cmd === "plugin:event|unlisten")).toEqual([
      { cmd: "plugin:event|unlisten", args: { event: "early", eventId: 7 } },
    ]);
  });
});

describe("emit", () => {
  it("sends to every page or to one window", async () => {
    await emit("vl://panel-ready", {});
    await emitTo("panel", "vl://panel-skin", "daylight");
    expect(bridge.calls).toEqual([
      { cmd: "plugin:event|emit", args: { event: "vl://panel-ready", payload: {} } },
      { cmd: "plugin:event|emit_to", args: { target: "panel", event: "vl://panel-skin", payload: "daylight" } },
    ]);
  });
});

it("names the platform's window and screen events", () => {
  expect(Object.values(WindowEvent)).toEqual([
    "yx://resized",
    "yx://moved",
    "yx://close-requested",
    "yx://destroyed",
    "yx://focus",
    "yx://blur",
    "yx://scale-change",
    "yx://theme-changed",
    "yx://monitors-changed",
  ]);
});
