// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { startPanelPage } from "./startPanelPage";
import { installFakeBridge, removeFakeBridge, type FakeBridge } from "../test/fakeBridge";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let bridge: FakeBridge;
beforeEach(() => {
  bridge = installFakeBridge("panel");
  document.body.innerHTML = '<div id="root"></div>';
});
afterEach(() => {
  removeFakeBridge();
  vi.restoreAllMocks();
});

it("marks the document as the panel page, announces itself and drags on a press", async () => {
  const root = document.getElementById("root")!;
  const classesAtFirstDraw: string[] = [];
  const observer = new MutationObserver(() => {
    if (classesAtFirstDraw.length === 0) classesAtFirstDraw.push(document.documentElement.className, document.body.className);
  });
  observer.observe(root, { childList: true });
  await act(() => startPanelPage(root));
  observer.disconnect();
  expect(classesAtFirstDraw).toEqual(["vl-panel-page", "vl-panel-page"]);
  expect(root.textContent).toContain("The panel is not built yet.");
  expect(bridge.calls).toEqual([{ cmd: "plugin:event|emit", args: { event: "vl://panel-ready", payload: {} } }]);

  const card = root.querySelector(".vl-panel-card")!;
  await act(async () => {
    card.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }));
  });
  await vi.waitFor(() => expect(bridge.calls).toHaveLength(2));
  expect(bridge.calls[1]).toEqual({ cmd: "plugin:window|start_dragging", args: { label: "panel" } });
});
