import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { Channel, invoke, Resource, transformCallback } from "./core";
import { installFakeBridge, removeFakeBridge, type FakeBridge } from "../test/fakeBridge";

let bridge: FakeBridge;
beforeEach(() => {
  bridge = installFakeBridge();
});
afterEach(removeFakeBridge);

describe("invoke", () => {
  it("sends the command with an empty object when no arguments are given", async () => {
    bridge.reply("backup_database", () => "/data/vorlane.pre-v14.bak");
    await expect(invoke("backup_database", { targetVersion: 14 })).resolves.toBe("/data/vorlane.pre-v14.bak");
    await invoke("dictation_level");
    expect(bridge.calls).toEqual([
      { cmd: "backup_database", args: { targetVersion: 14 } },
      { cmd: "dictation_level", args: {} },
    ]);
  });

  it("rejects with the native error text unchanged", async () => {
    bridge.reply("panel_hide", () => {
      throw "no panel window";
    });
    await expect(invoke("panel_hide")).rejects.toBe("no panel window");
  });

  it("sends channels in their wire form wherever they sit in the arguments", async () => {
    const channel = new Channel();
    const bytes = new Uint8Array([1, 2, 3]);
    await invoke("plugin:x|y", { on: channel, list: [channel, 2], nested: { c: channel, bytes } });
    const wire = `__CHANNEL__:${channel.id}`;
    expect(bridge.calls[0].args).toEqual({ on: wire, list: [wire, 2], nested: { c: wire, bytes } });
    expect((bridge.calls[0].args as { nested: { bytes: unknown } }).nested.bytes).toBe(bytes);
    expect(JSON.stringify({ channel })).toBe(`{"channel":"${wire}"}`);
  });

  it("passes a raw byte payload through as it is", async () => {
    const bytes = new Uint8Array([0, 255]);
    await invoke("save_wallpaper_png", bytes);
    expect(bridge.calls[0].args).toBe(bytes);
  });

  it("rejects when the page has no bridge", async () => {
    removeFakeBridge();
    await expect(invoke("greet", { name: "x" })).rejects.toThrow("the native bridge is not available in this page");
  });
});

describe("callbacks and channels", () => {
  it("registers callbacks with the bridge, once when asked", () => {
    const seen: unknown[] = [];
    const id = transformCallback((p) => seen.push(p), true);
    expect(bridge.deliver(id, "first")).toBe(true);
    expect(bridge.deliver(id, "second")).toBe(false);
    expect(seen).toEqual(["first"]);
  });

  it("hands every native message to the channel's current handler", () => {
    const first: unknown[] = [];
    const later: unknown[] = [];
    const channel = new Channel<number>((m) => first.push(m));
    bridge.deliver(channel.id, 1);
    channel.onmessage = (m) => later.push(m);
    bridge.deliver(channel.id, 2);
    bridge.deliver(channel.id, 3);
    expect(first).toEqual([1]);
    expect(later).toEqual([2, 3]);
  });
});

describe("Resource", () => {
  it("closes through the resources service with its id", async () => {
    const resource = new Resource(42);
    await resource.close();
    expect(resource.rid).toBe(42);
    expect(bridge.calls).toEqual([{ cmd: "plugin:resources|close", args: { rid: 42 } }]);
  });
});
