// @vitest-environment jsdom
// The panel page from its start over a fake page bridge: subscriptions and ready, what the main
// window's events do, the first placement, pointer and keyboard, and the preview.
import { act } from "react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { installFakeBridge, removeFakeBridge, type FakeBridge } from "../test/fakeBridge";
import { panelDefaults } from "../shared/panel/config";
import type { PanelConfig } from "../shared/panel/protocol";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let bridge: FakeBridge;
let page: typeof import("./startPanelPage");
let panel: typeof import("./panelStore");
let nextId: number;

beforeEach(async () => {
  // The page keeps state for its life (its store, whether intents are muted): a fresh page per test.
  vi.resetModules();
  history.replaceState(null, "", "/panel.html");
  document.documentElement.className = "";
  document.documentElement.removeAttribute("style");
  document.documentElement.removeAttribute("data-skin");
  document.body.className = "";
  for (const name of ["data-vl-placed", "data-vl-ghost"]) document.body.removeAttribute(name);
  document.body.innerHTML = '<div id="root"></div>';
  bridge = installFakeBridge("panel");
  nextId = 1;
  bridge.reply("plugin:event|listen", () => nextId++);
  bridge.reply("panel_work_area", () => [0, 0, 1920, 1040]);
  bridge.reply("plugin:window|scale_factor", () => 1);
  await import("../platform/window");
  page = await import("./startPanelPage");
  panel = await import("./panelStore");
});
afterEach(() => {
  removeFakeBridge();
  vi.restoreAllMocks();
});

const root = () => document.getElementById("root")!;
const start = () => act(() => page.startPanelPage(root()));
const cmds = () => bridge.calls.map((c) => c.cmd);
const panelCalls = () => bridge.calls.filter((c) => /^panel_|scale_factor/.test(c.cmd.replace("plugin:window|", ""))).map((c) => c.cmd);
const intents = () =>
  bridge.calls
    .filter((c) => c.cmd === "plugin:event|emit" && (c.args as { event: string }).event === "vl://panel-intent")
    .map((c) => (c.args as { payload: unknown }).payload);

/** Delivers an event of the main window to the page's listener for it. */
async function deliver(event: string, payload: unknown) {
  const call = bridge.calls.find((c) => c.cmd === "plugin:event|listen" && (c.args as { event: string }).event === event)!;
  await act(async () => {
    bridge.deliver((call.args as { handler: number }).handler, { event, id: 1, payload });
  });
}
const configure = (changes: Partial<PanelConfig> = {}) => deliver("vl://panel-config", { ...panelDefaults(), ...changes });
const settle = () => act(() => vi.waitFor(() => expect(document.body.hasAttribute("data-vl-placed")).toBe(true)));

it("marks the document, subscribes to the main window's six events in order, announces itself, then follows the window's moves", async () => {
  await start();
  expect(document.documentElement.classList.contains("vl-panel-page")).toBe(true);
  expect(document.body.classList.contains("vl-panel-page")).toBe(true);
  expect(document.documentElement.style.getPropertyValue("--vl-card-empty")).toBe("79px");
  expect(bridge.calls.map((c) => [c.cmd, (c.args as { event?: string }).event])).toEqual([
    ["plugin:event|listen", "vl://panel-state"],
    ["plugin:event|listen", "vl://panel-config"],
    ["plugin:event|listen", "vl://panel-skin"],
    ["plugin:event|listen", "vl://panel-command"],
    ["plugin:event|listen", "vl://panel-filed"],
    ["plugin:event|listen", "vl://panel-rewrote"],
    ["plugin:event|emit", "vl://panel-ready"],
    ["plugin:event|listen", "yx://moved"],
    ["plugin:event|listen", "yx://monitors-changed"],
  ]);
});

it("places the panel at rest anew when the screens change, and the next card for the new screen", async () => {
  await start();
  await configure();
  await settle();
  const places = () => bridge.calls.filter((c) => c.cmd === "panel_place").map((c) => c.args);
  expect(places()).toEqual([{ x: 946, y: 999, w: 28, h: 28 }]);

  // The screen shrank to 1280 x 720 (the work area keeps its 40 px strip at the bottom).
  bridge.reply("panel_work_area", () => [0, 0, 1280, 680]);
  await deliver("yx://monitors-changed", null);
  await vi.waitFor(() => expect(places()).toHaveLength(2));
  expect(places()[1]).toEqual({ x: 626, y: 639, w: 28, h: 28 });

  await deliver("vl://panel-command", { kind: "summon" });
  await settle();
  expect(places().at(-1)).toEqual({ x: 452, y: 449, w: 377, h: 218 });
});

it("takes commands before the first configuration without placing, then places at rest and summons", async () => {
  await start();
  await deliver("vl://panel-command", { kind: "summon" });
  expect(panel.usePanelStore.getState().mode).toBe("glance");
  expect(panelCalls()).toEqual([]);
  expect(intents()).toEqual([]);

  await configure();
  await settle();
  expect(intents()).toEqual([{ kind: "mode", mode: "glance" }]);
  expect(panelCalls()).toEqual(["panel_work_area", "plugin:window|scale_factor", "panel_place", "panel_glance"]);
  expect(bridge.calls.find((c) => c.cmd === "panel_place")!.args).toEqual({ x: 772, y: 809, w: 377, h: 218 });
  expect(document.documentElement.style.getPropertyValue("--vl-panel-w")).toBe("377px");
  expect(document.body.classList.contains("is-sized")).toBe(true);
  expect(root().querySelector(".vl-panel-card")).not.toBeNull();

  // A toggle puts the open card away to the dot.
  await deliver("vl://panel-command", { kind: "toggle" });
  await settle();
  expect(intents().at(-1)).toEqual({ kind: "mode", mode: "dot" });
  expect(bridge.calls.filter((c) => c.cmd === "panel_place").at(-1)!.args).toEqual({ x: 946, y: 999, w: 28, h: 28 });
  expect(root().querySelector(".vl-panel-dot-hit")?.getAttribute("aria-label")).toBe("Yoxel");
});

it("hides the window when the panel is turned off and ignores filings then", async () => {
  await start();
  await configure();
  await settle();
  const filed = vi.fn();
  (await import("./connection")).panelResults.onFiled(filed);
  await configure({ enabled: false });
  await vi.waitFor(() => expect(cmds()).toContain("panel_hide"));
  expect(intents().at(-1)).toEqual({ kind: "mode", mode: "hidden" });
  await deliver("vl://panel-filed", { text: "1 task added." });
  expect(filed).not.toHaveBeenCalled();
  await configure();
  await deliver("vl://panel-filed", { text: "1 task added." });
  expect(filed).toHaveBeenCalledWith({ text: "1 task added." });
});

it("sets the skin the main window names, and ignores an empty one", async () => {
  await start();
  await deliver("vl://panel-skin", "eink");
  await deliver("vl://panel-skin", "");
  expect(document.documentElement.dataset.skin).toBe("eink");
});

it("opens the rail from the dot, a note from the rail, and Escape brings it back to rest", async () => {
  await start();
  await configure();
  await settle();
  await act(async () => {
    root().querySelector(".vl-panel-dot-hit")!.dispatchEvent(new MouseEvent("click", { bubbles: true }));
  });
  expect(root().querySelector(".vl-panel-rail")?.className).toBe("vl-panel-rail is-horizontal");
  const buttons = [...root().querySelectorAll(".vl-panel-rail-btn")].map((b) => b.getAttribute("aria-label"));
  expect(buttons).toEqual(["Your brief", "Write a note", "Speak a note"]);
  await act(async () => {
    (root().querySelectorAll(".vl-panel-rail-btn")[1] as HTMLElement).click();
  });
  expect(panel.usePanelStore.getState()).toMatchObject({ mode: "active", surface: "note" });
  await settle();
  expect(cmds()).toContain("panel_claim");

  await act(async () => {
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
  });
  expect(panel.usePanelStore.getState()).toMatchObject({ mode: "dot", surface: "brief" });
});

it("closes the rail 233 ms after the pointer left, unless it came back", async () => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  try {
    await start();
    await configure();
    const dot = () => root().querySelector(".vl-panel-dot-hit")!;
    await act(async () => {
      dot().dispatchEvent(new MouseEvent("click", { bubbles: true }));
    });
    const rail = root().querySelector(".vl-panel-rail")!;
    await act(async () => {
      rail.dispatchEvent(new MouseEvent("pointerout", { bubbles: true }));
      rail.dispatchEvent(new MouseEvent("pointerleave"));
      vi.advanceTimersByTime(200);
      rail.dispatchEvent(new MouseEvent("pointerover", { bubbles: true }));
      vi.advanceTimersByTime(100);
    });
    expect(panel.usePanelStore.getState().mode).toBe("rail");
    await act(async () => {
      rail.dispatchEvent(new MouseEvent("pointerout", { bubbles: true }));
      vi.advanceTimersByTime(233);
    });
    expect(panel.usePanelStore.getState().mode).toBe("dot");
  } finally {
    vi.useRealTimers();
  }
});

it("previews without the back end on a sample brief", async () => {
  history.replaceState(null, "", "/panel.html?mock&rows=5&skin=terminal");
  await start();
  expect(bridge.calls).toEqual([]);
  expect(panel.usePanelStore.getState()).toMatchObject({ mode: "glance", configLoaded: true });
  expect(panel.usePanelStore.getState().snapshot).toMatchObject({ hidden: 3, briefMax: 5, dateLine: "Saturday, 1 August" });
  expect(panel.usePanelStore.getState().snapshot!.rows.map((r) => r.id)).toEqual(["m0", "m1", "m2", "m3", "m4"]);
  expect(document.body.hasAttribute("data-vl-placed")).toBe(true);
  expect(document.documentElement.style.getPropertyValue("--vl-panel-h")).toBe("276px");
  expect(document.documentElement.dataset.skin).toBe("terminal");
  await act(async () => {
    (root().querySelector(".vl-panel-card") as HTMLElement).dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }));
  });
  expect(panel.usePanelStore.getState().mode).toBe("active");
  expect(bridge.calls).toEqual([]);
});
