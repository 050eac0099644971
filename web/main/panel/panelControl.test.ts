// Summoning, toggling and the login summon over a fake page bridge, on fake timers.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, removeFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { panelDefaults } from "../../shared/panel/config";
import type { PanelConfig, PanelMode } from "../../shared/panel/protocol";

let bridge: FakeBridge;
let shouldShow: boolean | (() => never);
let control: import("./panelControl").PanelControl;
let login: import("./loginSummon").LoginSummon;
let configStore: typeof import("../data/panelConfigStore");
let store: typeof import("../data/store");

beforeEach(async () => {
  // A fresh page per test: its stores, and its own panel control and login decision.
  vi.resetModules();
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
  bridge = installFakeBridge("main");
  shouldShow = true;
  bridge.reply("panel_should_show", () => (typeof shouldShow === "function" ? shouldShow() : shouldShow));
  await import("../../platform/window");
  control = (await import("./panelControl")).createPanelControl();
  login = (await import("./loginSummon")).createLoginSummon(control);
  configStore = await import("../data/panelConfigStore");
  store = await import("../data/store");
});
afterEach(() => {
  vi.useRealTimers();
  removeFakeBridge();
  vi.restoreAllMocks();
});

const sent = () =>
  bridge.calls.filter((c) => c.cmd === "plugin:event|emit").map((c) => (c.args as { payload: { kind: string } }).payload.kind);
const asked = () => bridge.calls.filter((c) => c.cmd === "panel_should_show").length;
const report = (mode: PanelMode) => control.notifyModeWaiters(mode);
const configure = (changes: Partial<PanelConfig> = {}) => configStore.PanelConfigStore.getState().setConfig({ ...panelDefaults(), ...changes });

it.each<[string, () => void, boolean, string[]]>([
  ["comes on screen as a dot", () => report("dot"), true, ["summon"]],
  ["comes on screen as a card after a hidden report", () => (report("hidden"), report("glance")), true, ["summon"]],
  ["gets no report within 2 s", () => {}, false, ["summon"]],
])("the summon answers whether the panel %s", async (_, reports, shown, posted) => {
  configure();
  const answer = control.summonPanelAtLogin();
  await vi.advanceTimersByTimeAsync(0);
  expect(control.isSummonPending()).toBe(true);
  reports();
  await vi.advanceTimersByTimeAsync(2_000);
  expect(await answer).toBe(shown);
  expect(control.isSummonPending()).toBe(false);
  expect(sent()).toEqual(posted);
});

it("does not summon a panel that is off, or that the desktop does not allow now", async () => {
  configure({ enabled: false });
  expect(await control.summonPanelAtLogin()).toBe(false);
  expect(asked()).toBe(0);
  configure();
  shouldShow = false;
  expect(await control.summonPanelAtLogin()).toBe(false);
  expect(sent()).toEqual([]);
});

it("answers false and logs when the desktop cannot be asked", async () => {
  const errors = vi.spyOn(console, "error").mockImplementation(() => {});
  configure();
  shouldShow = () => {
    throw "the desktop state cannot be read: no display";
  };
  expect(await control.summonPanelAtLogin()).toBe(false);
  expect(errors).toHaveBeenCalledWith("panel: could not show", "the desktop state cannot be read: no display");
  expect(control.isSummonPending()).toBe(false);
});

it.each<[string, PanelMode, boolean, number, string[]]>([
  ["puts an open card away without asking", "glance", false, 0, ["toggle"]],
  ["asks before calling a dot up", "dot", true, 1, ["toggle"]],
  ["posts nothing when the desktop refuses", "hidden", false, 1, []],
])("toggle %s", async (_, mode, allowed, questions, posted) => {
  configure();
  configStore.PanelConfigStore.getState().setMode(mode);
  shouldShow = allowed;
  await control.togglePanel();
  expect([asked(), sent()]).toEqual([questions, posted]);
});

it("starts dictation only where allowed but always stops it, and does neither while the panel is off", async () => {
  configure();
  shouldShow = false;
  await control.sendDictationCommand("dictate-start");
  await control.sendDictationCommand("dictate-stop");
  expect(sent()).toEqual(["dictate-stop"]);
  configStore.PanelConfigStore.getState().patchConfig({ enabled: false });
  await control.sendDictationCommand("dictate-stop");
  await control.togglePanel();
  expect(sent()).toEqual(["dictate-stop"]);
});

it("lets a failed desktop query of the toggle reach the caller", async () => {
  configure();
  shouldShow = () => {
    throw "no display";
  };
  await expect(control.togglePanel()).rejects.toBe("no display");
  expect(sent()).toEqual([]);
});

describe("login summon", () => {
  const windowCalls = () => bridge.calls.filter((c) => c.cmd.startsWith("plugin:window|")).map((c) => c.cmd);

  it("at login, once the configuration loaded, closes the Brief and hides main when the panel came up", async () => {
    store.useStore.getState().setSettings({ onboardingDone: true });
    login.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(sent()).toEqual([]);
    configure();
    await vi.advanceTimersByTimeAsync(0);
    expect(sent()).toEqual(["summon"]);
    report("dot");
    await vi.advanceTimersByTimeAsync(0);
    expect(store.useStore.getState().briefingOpen).toBe(false);
    expect(windowCalls()).toEqual(["plugin:window|hide"]);
    // Once per page life: a new root, a new configuration, no new summon.
    login.start();
    configure({ cardW: 400 });
    await vi.advanceTimersByTimeAsync(2_000);
    expect(sent()).toEqual(["summon"]);
  });

  it.each<[string, Partial<PanelConfig>, boolean]>([
    ["onboarding is not done", {}, false],
    ["the panel is not set to come up at login", { onLogin: false }, true],
  ])("leaves main as it is when %s", async (_, changes, onboarded) => {
    store.useStore.getState().setSettings({ onboardingDone: onboarded });
    configure(changes);
    login.start();
    store.useStore.getState().setSettings({ onboardingDone: true });
    await vi.advanceTimersByTimeAsync(2_000);
    expect(sent()).toEqual([]);
    expect(store.useStore.getState().briefingOpen).toBe(true);
    expect(windowCalls()).toEqual([]);
  });

  it("keeps main shown when the panel does not report within 2 s", async () => {
    store.useStore.getState().setSettings({ onboardingDone: true });
    configure();
    login.start();
    await vi.advanceTimersByTimeAsync(2_000);
    expect(sent()).toEqual(["summon"]);
    expect(store.useStore.getState().briefingOpen).toBe(true);
    expect(windowCalls()).toEqual([]);
  });
});
