// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { startMainPage } from "./startMainPage";
import { installFakeBridge, removeFakeBridge, type FakeBridge } from "../test/fakeBridge";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let bridge: FakeBridge;
beforeEach(() => {
  bridge = installFakeBridge("main");
  bridge.reply("plugin:event|listen", () => 9);
  document.body.innerHTML = '<div id="root"></div>';
});
afterEach(() => {
  removeFakeBridge();
  vi.restoreAllMocks();
});

it("draws the placeholder, shows its hidden window and notes the panel's announcement", async () => {
  const root = document.getElementById("root")!;
  await act(() => startMainPage(root));
  expect(root.querySelector("h1")?.textContent).toBe("Yoxel");
  expect(root.textContent).toContain("The workspace is not built yet.");
  expect(root.textContent).toContain("The floating panel has not started.");
  const [listenCall, showCall] = bridge.calls;
  expect(listenCall.args).toMatchObject({ event: "vl://panel-ready", target: { kind: "Any" } });
  expect(showCall).toEqual({ cmd: "plugin:window|show", args: { label: "main" } });

  await act(async () => {
    bridge.deliver((listenCall.args as { handler: number }).handler, { event: "vl://panel-ready", id: 9, payload: {} });
  });
  expect(root.textContent).toContain("The floating panel is running.");
});

it("still draws when the window cannot be shown", async () => {
  const errors = vi.spyOn(console, "error").mockImplementation(() => {});
  bridge.reply("plugin:window|show", () => {
    throw "no window";
  });
  const root = document.getElementById("root")!;
  await act(() => startMainPage(root));
  expect(root.textContent).toContain("The workspace is not built yet.");
  expect(errors).toHaveBeenCalledWith("Vorlane: could not show the main window", "no window");
});
