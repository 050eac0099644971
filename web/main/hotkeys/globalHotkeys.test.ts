// The hotkeys' wiring over a fake page bridge: what the global-shortcut service is asked, and which
// panel commands presses and releases become, on the page's own timers.
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { installFakeBridge, removeFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { panelDefaults } from "../../shared/panel/config";
import type { PanelConfig } from "../../shared/panel/protocol";

type Modules = {
  hotkeys: import("./globalHotkeys").GlobalHotkeys;
  config: typeof import("../data/panelConfigStore");
  store: typeof import("../data/store");
};

let bridge: FakeBridge;
let m: Modules;
let shouldShow: boolean;
let taken: Set<string>;

beforeEach(async () => {
  // Each test gets a fresh page: its stores, and hotkeys of its own (one registrar, one machine).
  vi.resetModules();
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date", "performance"] });
  bridge = installFakeBridge("main");
  shouldShow = true;
  taken = new Set();
  bridge.reply("panel_should_show", () => shouldShow);
  bridge.reply("plugin:global-shortcut|register", (args) => {
    const [chord] = (args as { shortcuts: string[] }).shortcuts;
    if (taken.has(chord)) throw `the shortcut ${chord} is taken by another program`;
    return null;
  });
  // Loaded on first use by the page; loaded here so that a registration needs no file access.
  await import("../../platform/globalShortcut");
  m = {
    hotkeys: (await import("./globalHotkeys")).createGlobalHotkeys((await import("../panel/panelControl")).createPanelControl()),
    config: await import("../data/panelConfigStore"),
    store: await import("../data/store"),
  };
});
afterEach(() => {
  vi.useRealTimers();
  removeFakeBridge();
});

const commandsSent = () =>
  bridge.calls
    .filter((c) => c.cmd === "plugin:event|emit" && (c.args as { event: string }).event === "vl://panel-command")
    .map((c) => (c.args as { payload: { kind: string } }).payload.kind);
const shortcutCalls = () =>
  bridge.calls.filter((c) => c.cmd.startsWith("plugin:global-shortcut|")).map((c) => `${c.cmd.split("|")[1]} ${(c.args as { shortcuts: string[] }).shortcuts}`);

/** Loads `changes` into the configuration and lets the registration run. */
async function configure(changes: Partial<PanelConfig> = {}) {
  m.config.PanelConfigStore.getState().setConfig({ ...panelDefaults(), ...changes });
  await vi.advanceTimersByTimeAsync(0);
}

/** Sends a key state to the handler registered for `chord`, as the service would. */
function send(chord: string, state: "Pressed" | "Released" | "Held") {
  const call = bridge.calls.filter((c) => c.cmd === "plugin:global-shortcut|register" && (c.args as { shortcuts: string[] }).shortcuts[0] === chord).at(-1)!;
  const channel = Number(String((call.args as { handler: string }).handler).split(":")[1]);
  bridge.deliver(channel, { shortcut: chord, id: 1, state });
}

it("registers the configured chords once loaded, again when they change, and none while the panel is off", async () => {
  const stop = m.hotkeys.start();
  expect(shortcutCalls()).toEqual([]);
  await configure();
  expect(shortcutCalls()).toEqual(["register Alt+Shift+Space", "register Pause"]);
  m.config.PanelConfigStore.getState().patchConfig({ cardW: 400 });
  m.config.PanelConfigStore.getState().patchConfig({ hotkeys: ["F9"] });
  await vi.advanceTimersByTimeAsync(0);
  m.config.PanelConfigStore.getState().patchConfig({ enabled: false });
  await vi.advanceTimersByTimeAsync(0);
  expect(shortcutCalls()).toEqual([
    "register Alt+Shift+Space",
    "register Pause",
    "unregister Alt+Shift+Space",
    "unregister Pause",
    "register F9",
    "unregister F9",
  ]);
  stop();
});

it("marks the refused chords and toasts the rescue", async () => {
  taken = new Set(["Ctrl+Shift+B", "Pause"]);
  m.hotkeys.start();
  await configure({ hotkeys: ["Ctrl+Shift+B", "Pause"] });
  expect(m.config.PanelConfigStore.getState().rejectedHotkeys).toEqual(["Ctrl+Shift+B", "Pause"]);
  expect(m.store.useStore.getState().toast?.text).toBe("Ctrl+Shift+B and Pause are taken — using Alt+Shift+Space instead.");
});

it("with dictation off toggles once per press, not for key repeats, and asks the desktop first", async () => {
  m.hotkeys.start();
  await configure({ dictation: false });
  send("Pause", "Pressed");
  send("Pause", "Pressed");
  await vi.advanceTimersByTimeAsync(0);
  expect(commandsSent()).toEqual(["toggle"]);
  send("Pause", "Released");
  shouldShow = false;
  send("Pause", "Pressed");
  await vi.advanceTimersByTimeAsync(0);
  expect(commandsSent()).toEqual(["toggle"]);
  expect(bridge.calls.filter((c) => c.cmd === "panel_should_show")).toHaveLength(2);
  // An open panel is put away without asking.
  m.config.PanelConfigStore.getState().setMode("glance");
  send("Pause", "Released");
  send("Pause", "Pressed");
  await vi.advanceTimersByTimeAsync(0);
  expect(commandsSent()).toEqual(["toggle", "toggle"]);
  expect(bridge.calls.filter((c) => c.cmd === "panel_should_show")).toHaveLength(2);
});

it("with dictation on toggles 300 ms after a tap and records for a hold", async () => {
  m.hotkeys.start();
  await configure();
  send("Pause", "Pressed");
  await vi.advanceTimersByTimeAsync(100);
  send("Pause", "Released");
  await vi.advanceTimersByTimeAsync(299);
  expect(commandsSent()).toEqual([]);
  await vi.advanceTimersByTimeAsync(1);
  expect(commandsSent()).toEqual(["toggle"]);

  await vi.advanceTimersByTimeAsync(1000);
  send("Alt+Shift+Space", "Pressed");
  await vi.advanceTimersByTimeAsync(600);
  expect(commandsSent()).toEqual(["toggle", "dictate-start"]);
  // The panel went on recording; the release ends it even when the desktop would refuse a start.
  m.config.PanelConfigStore.getState().setMode("listening");
  shouldShow = false;
  send("Alt+Shift+Space", "Released");
  await vi.advanceTimersByTimeAsync(0);
  expect(commandsSent()).toEqual(["toggle", "dictate-start", "dictate-stop"]);
});

it("toggles on an unknown key state and does nothing while the panel is off", async () => {
  m.hotkeys.start();
  await configure();
  send("Pause", "Held");
  await vi.advanceTimersByTimeAsync(0);
  expect(commandsSent()).toEqual(["toggle"]);
  m.config.PanelConfigStore.getState().patchConfig({ enabled: false });
  m.hotkeys.onHotkeyState("unknown");
  await vi.advanceTimersByTimeAsync(0);
  expect(commandsSent()).toEqual(["toggle"]);
});
