// @vitest-environment jsdom
// The surface's wiring in a page with motion switched off (jsdom lays nothing out, so sizes come
// from a stand-in measure): opening, focus, close requests, immediate closes and swaps.
import { act, useState } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { MorphAnchor } from "../ui/morphAnchor";
import { anchorFrom } from "./anchor";
import type { MorphProfile } from "./morphLogic";
import { OriginMorph } from "./OriginMorph";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// Elements report the size their data-w and data-h attributes give; a resize observer reports
// each observed element once.
const offset = (axis: "w" | "h") =>
  function (this: HTMLElement) {
    return Number(this.dataset[axis] ?? 0);
  };
const saved = {
  w: Object.getOwnPropertyDescriptor(HTMLElement.prototype, "offsetWidth"),
  h: Object.getOwnPropertyDescriptor(HTMLElement.prototype, "offsetHeight"),
};
beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, "offsetWidth", { configurable: true, get: offset("w") });
  Object.defineProperty(HTMLElement.prototype, "offsetHeight", { configurable: true, get: offset("h") });
  globalThis.ResizeObserver = class {
    constructor(private cb: ResizeObserverCallback) {}
    observe() {
      setTimeout(() => this.cb([], this as unknown as ResizeObserver), 0);
    }
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
});
afterAll(() => {
  if (saved.w) Object.defineProperty(HTMLElement.prototype, "offsetWidth", saved.w);
  if (saved.h) Object.defineProperty(HTMLElement.prototype, "offsetHeight", saved.h);
});

let root: Root;
let host: HTMLElement;
beforeEach(() => {
  document.documentElement.style.setProperty("--vl-motion-origin-morph-enabled", "0");
  Object.defineProperty(window, "innerWidth", { configurable: true, value: 1200 });
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
  document.body.innerHTML = "";
});

interface Harness {
  setKey(key: string | null, anchor?: MorphAnchor): void;
}

function mount(profile: MorphProfile, onCloseRequest = vi.fn()): Harness & { requests: typeof onCloseRequest; opener: HTMLButtonElement } {
  const opener = document.createElement("button");
  opener.textContent = "open";
  document.body.append(opener);
  const harness = {} as Harness;
  function View() {
    const [state, setState] = useState<{ key: string | null; anchor: MorphAnchor | null }>({ key: null, anchor: null });
    harness.setKey = (key, anchor = anchorFrom(opener, "pointer")) => setState({ key, anchor });
    return (
      <OriginMorph openKey={state.key} anchor={state.anchor} profile={profile} onCloseRequest={onCloseRequest}>
        {({ retainedKey, phase, surfaceRef, closeRef, closeImmediately }) => (
          <section ref={surfaceRef} data-w="400" data-h="300" className="surface" data-phase={phase}>
            <p>{`showing ${retainedKey}`}</p>
            <button ref={closeRef as React.RefObject<HTMLButtonElement>} onClick={closeImmediately}>
              Delete
            </button>
          </section>
        )}
      </OriginMorph>
    );
  }
  act(() => root.render(<View />));
  return { ...harness, setKey: (k, a) => harness.setKey(k, a), requests: onCloseRequest, opener };
}

async function settle() {
  await act(async () => {
    await new Promise((r) => setTimeout(r, 5));
  });
}

const surface = () => document.querySelector<HTMLElement>(".surface");
const shell = () => document.querySelector<HTMLElement>(".vl-origin-morph-shell");

describe("origin morph", () => {
  it("measures, opens in place at once with motion off, and focuses a task dialog", async () => {
    const view = mount("classic-task");
    act(() => view.setKey("a"));
    expect(shell()?.dataset.morphPhase).toBe("measuring");
    await settle();
    expect(shell()?.dataset.morphPhase).toBe("open");
    expect(shell()?.dataset.profile).toBe("classic-task");
    expect(shell()?.style.left).toBe("400px");
    expect(document.querySelector<HTMLElement>(".vl-origin-morph-content")?.style.opacity).toBe("1");
    expect(document.activeElement).toBe(surface());
    expect(document.querySelector(".vl-origin-morph-backdrop")).not.toBeNull();
  });

  it("asks to close on Escape and on a backdrop press, and stays open until the view closes it", async () => {
    const view = mount("classic-task");
    act(() => view.setKey("a"));
    await settle();
    act(() => {
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
      document.querySelector(".vl-origin-morph-backdrop")!.dispatchEvent(new Event("pointerdown", { bubbles: true }));
    });
    expect(view.requests).toHaveBeenCalledTimes(2);
    expect(shell()).not.toBeNull();
  });

  it("vanishes at once after closeImmediately and hands the focus back to the anchor", async () => {
    const view = mount("classic-task");
    act(() => view.setKey("a"));
    await settle();
    act(() => document.querySelector<HTMLButtonElement>(".surface button")!.click());
    expect(view.requests).toHaveBeenCalledWith(true);
    act(() => view.setKey(null));
    expect(shell()).toBeNull();
    await settle();
    expect(document.activeElement).toBe(view.opener);
  });

  it("swaps its content in place for a new key", async () => {
    const view = mount("classic-task");
    act(() => view.setKey("a"));
    await settle();
    act(() => view.setKey("b"));
    expect(shell()?.dataset.morphPhase).toBe("open");
    expect(surface()?.textContent).toContain("showing b");
  });

  it.each([
    ["pointer", false],
    ["keyboard", true],
  ] as const)("a project sheet in a 1200 px window opened by %s takes the focus: %s", async (activation, focused) => {
    const view = mount("classic-project");
    act(() => view.setKey("a", anchorFrom(view.opener, activation)));
    await settle();
    expect(shell()?.dataset.morphPhase).toBe("open");
    expect(document.activeElement === surface()).toBe(focused);
  });
});
