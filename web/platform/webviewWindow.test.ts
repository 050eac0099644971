import { afterEach, beforeEach, expect, it } from "vitest";
import { getAllWebviewWindows, getCurrentWebviewWindow, WebviewWindow } from "./webviewWindow";
import { installFakeBridge, removeFakeBridge, type FakeBridge } from "../test/fakeBridge";

let bridge: FakeBridge;
beforeEach(() => {
  bridge = installFakeBridge("main");
});
afterEach(removeFakeBridge);

it("lists every web view's window, each usable as a window", async () => {
  bridge.reply("plugin:webview|get_all_webviews", () => [
    { label: "main", windowLabel: "main" },
    { label: "panel", windowLabel: "panel" },
  ]);
  const all = await getAllWebviewWindows();
  expect(all.map((w) => w.label)).toEqual(["main", "panel"]);
  expect(all[1]).toBeInstanceOf(WebviewWindow);
  await all[1].hide();
  expect(bridge.calls).toEqual([
    { cmd: "plugin:webview|get_all_webviews", args: {} },
    { cmd: "plugin:window|hide", args: { label: "panel" } },
  ]);
});

it("is the page's own web view", () => {
  expect(getCurrentWebviewWindow().label).toBe("main");
});
