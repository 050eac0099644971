// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Case } from "../data/records";
import { initialMainState, useStore } from "../data/store";
import { BriefScreen } from "./BriefScreen";
import { emptyBriefMessage } from "./briefTexts";
import { BRIEF_AUTO_CLOSE_MS, BRIEF_CLOSING_MS } from "./useBriefCountdown";
import { makeTask as task } from "../../test/tasks";
import { createPageServices } from "../assembly";
import { ServicesProvider } from "../services/pageServices";
import { fakeTelemetry } from "../../test/fakeTelemetry";

const tracked = { shown: 0 };
const services = createPageServices({
  telemetry: fakeTelemetry({
    trackBriefingShown: async () => {
      tracked.shown++;
    },
  }),
});

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const TASKS_CASE: Case = { id: "tasks", name: "Tasks", position: 0, updatedAt: "", keepPrivate: false };
let root: Root;
let host: HTMLElement;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date", "performance"] });
  vi.setSystemTime(new Date(2026, 2, 10, 9, 30));
  document.body.innerHTML = '<div id="root"></div>';
  host = document.getElementById("root")!;
  useStore.setState({ ...initialMainState(), cases: [TASKS_CASE] });
  useStore.getState().setSettings({ onboardingDone: true }); // past a first launch's onboarding
  tracked.shown = 0;
});
afterEach(() => {
  act(() => root.unmount());
  vi.useRealTimers();
});

function show(): void {
  root = createRoot(host);
  act(() => root.render(<ServicesProvider services={services}>{useStore.getState().briefingOpen ? <BriefScreen /> : null}</ServicesProvider>));
  useStore.subscribe((s) => {
    if (!s.briefingOpen) root.render(null);
  });
}
const text = (cls: string) => host.querySelector(`.${cls}`)?.textContent ?? null;
const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));

describe("content", () => {
  it("shows the headline, the next rows numbered from 02 and the count of what is left", () => {
    const tasks = Array.from({ length: 7 }, (_, i) => task(`t${i}`, { title: `Task ${i}`, urgency: 90 - i }));
    tasks.push(task("done", { status: "done" }), task("other", { caseId: "elsewhere", flag: 3 }));
    useStore.setState({ tasks });
    show();
    const dialog = host.querySelector('[role="dialog"]')!;
    expect(dialog.getAttribute("aria-label")).toBe("Login briefing");
    expect(text("vl-brief-hello")).toBe("Good morning");
    expect(text("vl-brief-head")).toBe("Task 0");
    expect([...host.querySelectorAll(".vl-brief-then li")].map((li) => li.textContent)).toEqual(["02Task 1", "03Task 2"]);
    expect(text("vl-brief-count")).toBe("7 open in Tasks · 4 more");
    expect(host.querySelector(".vl-brief-rule")?.lastElementChild?.textContent).toBe("1 of 8 done");
    expect(host.querySelector(".vl-brief-rule")?.firstElementChild?.textContent).toContain("Tuesday");
    expect(host.querySelector(".vl-brief-x")?.getAttribute("aria-label")).toBe("Close the brief");
    expect(document.activeElement).toBe(dialog);
    expect(tracked.shown).toBe(1);
  });

  it("shows the headline's notes and the snoozed tasks only when their settings are on", () => {
    useStore.setState({
      tasks: [task("a", { notes: "Ask for Sam" }), task("s1", { status: "snoozed", title: "Renew passport" }), task("s2", { status: "snoozed" })],
    });
    useStore.getState().setSettings({ briefShowNotes: true, showSnoozedInBriefing: true });
    show();
    expect(text("vl-brief-note")).toBe("Ask for Sam");
    expect(text("vl-brief-snoozed")).toBe("2 snoozed · Renew passport");
    expect(text("vl-brief-count")).toBe("1 open in Tasks");
    act(() => root.unmount());
    useStore.getState().setSettings({ briefShowNotes: false, showSnoozedInBriefing: false });
    show();
    expect(host.querySelector(".vl-brief-note")).toBeNull();
    expect(host.querySelector(".vl-brief-snoozed")).toBeNull();
  });

  it("shows the day's empty message for an empty case, and asks for a case when the active one is gone", () => {
    show();
    const today = emptyBriefMessage(new Date());
    expect(text("vl-brief-head")).toBe(today.headline);
    expect(text("vl-brief-note")).toBe(today.note);
    expect(text("vl-brief-count")).toBe("Tasks is feeding this brief.");
    expect(host.querySelector(".vl-brief-then")).toBeNull();
    act(() => useStore.getState().setSettings({ activeCaseId: "deleted" }));
    expect(text("vl-brief-count")).toBe("Choose a case for your brief.");
  });
});

describe("countdown", () => {
  it("closes itself after 21 s with a 340 ms closing animation", () => {
    show();
    const bar = () => (host.querySelector(".vl-brief-timer") as HTMLElement | null)?.style.transform;
    expect(bar()).toBe("scaleX(1)");
    // The bar runs down in steps of a fifth of a second.
    advance(BRIEF_AUTO_CLOSE_MS / 2 - 1);
    expect(bar()).toMatch(/^scaleX\(0\.50\d*\)$/);
    advance(BRIEF_AUTO_CLOSE_MS / 2 - 1);
    expect(host.querySelector(".is-closing")).toBeNull();
    advance(2);
    expect(host.querySelector(".vl-brief-scrim.is-closing")).not.toBeNull();
    expect(host.querySelector(".vl-brief-timer")).toBeNull();
    advance(BRIEF_CLOSING_MS - 1);
    expect(useStore.getState().briefingOpen).toBe(true);
    advance(1);
    expect(useStore.getState().briefingOpen).toBe(false);
  });

  it.each([
    ["focus moving to a button in the card", () => (host.querySelector(".vl-brief-begin") as HTMLButtonElement).focus()],
    ["a key other than Escape", () => document.dispatchEvent(new KeyboardEvent("keydown", { key: "a", bubbles: true }))],
    ["a press inside the card", () => host.querySelector(".vl-brief-pop")!.dispatchEvent(new MouseEvent("pointerdown", { bubbles: true }))],
  ])("holds the countdown on %s", (_, attend) => {
    show();
    advance(10_000);
    act(attend);
    expect(host.querySelector(".vl-brief-timer")).toBeNull();
    advance(BRIEF_AUTO_CLOSE_MS * 2);
    expect(useStore.getState().briefingOpen).toBe(true);
    expect(host.querySelector(".is-closing")).toBeNull();
  });

  it.each([
    ["Escape", () => document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))],
    ["Begin", () => (host.querySelector(".vl-brief-begin") as HTMLButtonElement).click()],
    ["the close button", () => (host.querySelector(".vl-brief-x") as HTMLButtonElement).click()],
    ["a press on the backdrop", () => host.querySelector(".vl-brief-scrim")!.dispatchEvent(new MouseEvent("pointerdown", { bubbles: true }))],
  ])("closes in 340 ms on %s, even after a hold", (_, closeIt) => {
    show();
    act(() => document.dispatchEvent(new KeyboardEvent("keydown", { key: "x", bubbles: true })));
    act(closeIt);
    expect(host.querySelector(".is-closing")).not.toBeNull();
    advance(BRIEF_CLOSING_MS);
    expect(useStore.getState().briefingOpen).toBe(false);
  });

  it("waits behind a first launch's onboarding, deaf to the keys typed there, and counts down once it is done", () => {
    useStore.getState().setSettings({ onboardingDone: false });
    show();
    expect(host.querySelector(".vl-brief-timer")).toBeNull();
    for (const key of ["a", "Escape"]) act(() => document.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true })));
    advance(BRIEF_AUTO_CLOSE_MS * 2);
    expect([useStore.getState().briefingOpen, host.querySelector(".is-closing")]).toEqual([true, null]);

    act(() => useStore.getState().setSettings({ onboardingDone: true }));
    expect((host.querySelector(".vl-brief-timer") as HTMLElement).style.transform).toBe("scaleX(1)");
    advance(BRIEF_AUTO_CLOSE_MS + BRIEF_CLOSING_MS);
    expect(useStore.getState().briefingOpen).toBe(false);
  });

  it("does not count down when auto-close is off", () => {
    useStore.getState().setSettings({ briefAutoClose: false });
    show();
    expect(host.querySelector(".vl-brief-timer")).toBeNull();
    advance(BRIEF_AUTO_CLOSE_MS * 2);
    expect(useStore.getState().briefingOpen).toBe(true);
  });
});
