// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, removeFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { initialMainState, useStore } from "../data/store";
import { createPageServices } from "../assembly";
import { ServicesProvider, type PageServices } from "../services/pageServices";
import { FALLBACK_DELAY_MS, IDLE_TIMEOUT_MS, UpdateOverlay } from "./UpdateOverlay";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const FOUND = { rid: 1, version: "0.8.1", currentVersion: "0.8.0", date: null, body: null };
let bridge: FakeBridge;
let root: Root;
/** One page life per test: the check runs once in it. */
let services: PageServices;
const checks = () => bridge.calls.filter((c) => c.cmd === "plugin:updater|check").length;
const pill = () => document.querySelector(".vl-update-pill");

beforeEach(() => {
  vi.useFakeTimers();
  services = createPageServices();
  bridge = installFakeBridge();
  bridge.reply("plugin:updater|check", () => FOUND);
  useStore.setState({ ...initialMainState(), briefingOpen: false });
  document.body.innerHTML = '<div id="root"></div>';
  root = createRoot(document.getElementById("root")!);
});
afterEach(() => {
  act(() => root.unmount());
  removeFakeBridge();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const mount = () =>
  act(() =>
    root.render(
      <ServicesProvider services={services}>
        <UpdateOverlay />
      </ServicesProvider>,
    ),
  );
const unmount = () => act(() => root.render(null));
const advance = (ms: number) => act(async () => vi.advanceTimersByTimeAsync(ms));

describe("the background check", () => {
  it("without an idle callback runs 2.5 s after mounting, once per page load", async () => {
    mount();
    await advance(FALLBACK_DELAY_MS - 1);
    expect(checks()).toBe(0);
    await advance(1);
    expect(checks()).toBe(1);
    expect(pill()!.textContent).toContain("Update ready · 0.8.1");
    unmount();
    mount();
    await advance(10_000);
    expect(checks()).toBe(1);
  });

  it("waits for the page to be idle, at the latest 4 s", async () => {
    const idle = vi.fn((run: () => void, options: { timeout: number }) => setTimeout(run, options.timeout));
    vi.stubGlobal("requestIdleCallback", idle);
    vi.stubGlobal("cancelIdleCallback", (id: number) => clearTimeout(id));
    mount();
    expect(idle).toHaveBeenCalledWith(expect.any(Function), { timeout: IDLE_TIMEOUT_MS });
    await advance(IDLE_TIMEOUT_MS);
    expect(checks()).toBe(1);
  });

  it("is cancelled when the root goes first, and not scheduled again", async () => {
    mount();
    unmount();
    await advance(FALLBACK_DELAY_MS);
    mount();
    await advance(10_000);
    expect(checks()).toBe(0);
  });
});

describe("the pill", () => {
  it("waits for the Brief to close, and once dismissed stays away", async () => {
    act(() => useStore.getState().setBriefingOpen(true));
    mount();
    await advance(FALLBACK_DELAY_MS);
    expect(pill()).toBeNull();
    act(() => useStore.getState().setBriefingOpen(false));
    expect(pill()).not.toBeNull();
    act(() => document.querySelector<HTMLButtonElement>('[aria-label="Dismiss update"]')!.click());
    expect(pill()).toBeNull();
    act(() => useStore.getState().setBriefingOpen(true));
    act(() => useStore.getState().setBriefingOpen(false));
    expect(pill()).toBeNull();
  });

  it("shows nothing when nothing newer is found or the check failed", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    bridge.reply("plugin:updater|check", () => {
      throw "could not reach the update server: Could not resolve host";
    });
    mount();
    await advance(FALLBACK_DELAY_MS);
    expect(pill()).toBeNull();
    expect(errors).toHaveBeenCalledWith("update check failed", "could not reach the update server: Could not resolve host");
    errors.mockRestore();
  });
});
