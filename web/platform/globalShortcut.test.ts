import { afterEach, beforeEach, expect, it } from "vitest";
import { isRegistered, register, unregister, unregisterAll, type ShortcutEvent } from "./globalShortcut";
import { installFakeBridge, removeFakeBridge, type FakeBridge } from "../test/fakeBridge";

let bridge: FakeBridge;
beforeEach(() => {
  bridge = installFakeBridge("main");
});
afterEach(removeFakeBridge);

function channelIdOf(call: number): number {
  const handler = (bridge.calls[call].args as { handler: string }).handler;
  expect(handler).toMatch(/^__CHANNEL__:\d+$/);
  return Number(handler.slice("__CHANNEL__:".length));
}

it("registers the shortcuts with a handler channel that receives presses and releases", async () => {
  const seen: ShortcutEvent[] = [];
  await register(["Alt+Shift+Space", "Pause"], (e) => seen.push(e));
  await register("F9", () => {});
  expect(bridge.calls.map((c) => c.cmd)).toEqual([
    "plugin:global-shortcut|register",
    "plugin:global-shortcut|register",
  ]);
  expect((bridge.calls[0].args as { shortcuts: string[] }).shortcuts).toEqual(["Alt+Shift+Space", "Pause"]);
  expect((bridge.calls[1].args as { shortcuts: string[] }).shortcuts).toEqual(["F9"]);
  const channel = channelIdOf(0);
  bridge.deliver(channel, { shortcut: "Pause", id: 3, state: "Pressed" });
  bridge.deliver(channel, { shortcut: "Pause", id: 3, state: "Released" });
  expect(seen.map((e) => e.state)).toEqual(["Pressed", "Released"]);
  expect(channelIdOf(1)).not.toBe(channel);
});

it("drops the handler when registering fails", async () => {
  bridge.reply("plugin:global-shortcut|register", () => {
    throw "HotKey already registered";
  });
  await expect(register("Pause", () => {})).rejects.toBe("HotKey already registered");
  const channel = channelIdOf(0);
  expect(bridge.unregistered).toEqual([channel]);
  expect(bridge.isRegistered(channel)).toBe(false);
});

it("unregisters, unregisters all and asks", async () => {
  bridge.reply("plugin:global-shortcut|is_registered", () => true);
  await unregister("Pause");
  await unregister(["A", "B"]);
  await unregisterAll();
  expect(await isRegistered("Pause")).toBe(true);
  expect(bridge.calls).toEqual([
    { cmd: "plugin:global-shortcut|unregister", args: { shortcuts: ["Pause"] } },
    { cmd: "plugin:global-shortcut|unregister", args: { shortcuts: ["A", "B"] } },
    { cmd: "plugin:global-shortcut|unregister_all", args: {} },
    { cmd: "plugin:global-shortcut|is_registered", args: { shortcut: "Pause" } },
  ]);
});
