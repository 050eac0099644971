// @vitest-environment jsdom
// The golden shell on the program's SQL service: the context pane's blocks, the work pane's pages
// and the login briefing (its skip, its lines and its countdown under fake timers).
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { mount, pressKey, typeInto, type Mounted } from "../../test/dom";
import { migratedTestDatabase, type TestDatabase } from "../../test/sqlDatabase";
import { makeTask as task } from "../../test/tasks";
import type { Task } from "../data/records";
import { createCase, loadCases } from "../data/repositories/cases";
import { loadTasks, saveTasks } from "../data/repositories/tasks";
import { initialMainState, useStore } from "../data/store";
import { GoldenShell } from "./GoldenShell";
import { createPageServices } from "../assembly";
import { fakeTelemetry } from "../../test/fakeTelemetry";

const recorded: string[] = [];
const telemetry = fakeTelemetry({ trackBriefingShown: async () => void recorded.push("briefing_shown") });

let t: TestDatabase;
let page: Mounted;
beforeEach(async () => {
  t = await migratedTestDatabase();
  useStore.setState(initialMainState());
  useStore.getState().setSettings({ onboardingDone: true }); // past a first launch's onboarding
  recorded.length = 0;
  page = mount(createPageServices({ telemetry }));
});
afterEach(async () => {
  vi.useRealTimers();
  page.remove();
  await t.stop();
});

async function show(
  options: { briefing?: boolean; panesShown?: boolean; settings?: Partial<ReturnType<typeof useStore.getState>["settings"]> },
  ...tasks: Task[]
) {
  await saveTasks(tasks);
  useStore.setState({ tasks: await loadTasks(), cases: await loadCases(), briefingOpen: options.briefing ?? false });
  useStore.getState().setSettings(options.settings ?? {});
  act(() => page.root.render(<GoldenShell panesShown={options.panesShown} />));
}

const $ = <E extends HTMLElement = HTMLElement>(css: string) => document.querySelector<E>(css)!;
const $$ = (css: string) => [...document.querySelectorAll<HTMLElement>(css)];
const text = (css: string) => document.querySelector(css)?.textContent ?? null;
const button = (label: string) => $$("button").find((b) => b.textContent?.trim() === label)!;
const ranked = (n: number, changes: Partial<Task> = {}) =>
  Array.from({ length: n }, (_, i) => task(`r${i}`, { title: `R${i}`, urgency: 90 - i, ...changes }));

describe("golden shell: context pane", () => {
  it("with no cases shows All clear for this case, only + New case, 0 of 0 and the default case's workspace", async () => {
    await t.raw.execute("DELETE FROM cases");
    await show({});
    expect([text(".g-brief-kicker"), text(".g-brief-title"), text(".g-brief-note")]).toEqual([
      "All clear",
      "Nothing waiting",
      "Every task in this case is done or snoozed. Add one below when something turns up.",
    ]);
    expect($$(".g-case-list button").map((b) => b.textContent)).toEqual(["+ New case"]);
    expect([text(".g-meter-text"), $(".g-meter-fill").style.width]).toEqual(["0 of 0", "0%"]);
    expect($(".g-workspace")).not.toBeNull();
    expect(text(".g-agenda-empty")).toBe("Nothing has a time today. Give one a time in its panel.");
  });

  it("says All clear when the brief case holds only a suggestion, which the ladder still shows", async () => {
    await show({}, task("s", { title: "Maybe", aiNew: true }));
    expect([text(".g-brief-kicker"), text(".g-brief-more")]).toEqual(["All clear", "0 more ranked"]);
    expect(text(".g-now-title")).toBe("Maybe");
  });

  it("feeds the brief from a case's star without selecting it, and keeps the name when renamed to blanks", async () => {
    const work = await createCase("Work");
    await show({}, task("w", { caseId: work.id, title: "Report" }), task("a", { title: "Call" }));
    expect(text(".g-brief-kicker")).toBe("Start here · Tasks");
    act(() => $(`[aria-label="Use Work for the login briefing"]`).click());
    await vi.waitFor(() => expect(useStore.getState().toast?.text).toBe("Now feeding your brief"));
    expect([useStore.getState().settings.activeCaseId, useStore.getState().selection.id]).toEqual([work.id, "tasks"]);
    expect([text(".g-brief-kicker"), text(".g-brief-title")]).toEqual(["Start here · Work", "Report"]);
    expect($$(".g-case-star").map((s) => s.textContent)).toEqual(["☆", "★"]);

    const current = $$(".g-case-name").find((b) => b.getAttribute("aria-current") === "page")!;
    act(() => current.click());
    const field = $<HTMLInputElement>(".g-case-rename");
    expect(document.activeElement).toBe(field);
    typeInto(field, "   ");
    pressKey(field, "Enter");
    act(() => field.blur());
    await act(async () => {});
    expect($$(".g-case-name").map((b) => b.textContent)).toEqual(["Tasks", "Work"]);
    expect((await loadCases()).map((c) => c.name)).toEqual(["Tasks", "Work"]);
  });

  it("opens a built-in page under a bare head whose button goes back to the brief case", async () => {
    await show({});
    act(() => $$(".g-jump")[0].click());
    expect([text(".g-head-bare h1"), $(".g-jump[aria-current]").textContent]).toEqual(["Snoozed", "Snoozed0"]);
    act(() => button("Back to Tasks").click());
    expect(useStore.getState().selection).toEqual({ kind: "case", id: "tasks" });
  });
});

describe("golden shell: login briefing", () => {
  it("records the showing, skips with Not this one and ends on the empty message with Open the app", async () => {
    await show({ briefing: true }, ...ranked(2), task("done", { status: "done" }));
    expect(recorded).toEqual(["briefing_shown"]);
    expect([text(".g-brief-rule span:last-child"), text(".g-brief-head"), text(".g-then-tail")]).toEqual(["1 of 3 done", "R0", null]);
    expect($$(".g-then-item").map((b) => b.textContent)).toEqual(["02R1"]);
    act(() => button("Not this one").click());
    expect([text(".g-brief-head"), text(".g-then-tail")]).toEqual(["R1", "Nothing else ranked."]);
    act(() => button("Not this one").click());
    expect(button("Open the app")).toBeDefined();
    expect(text(".g-then-tail")).toBeNull();
  });

  it("is drawn alone while the panes are held back, the panes joining it after", async () => {
    await show({ briefing: true, panesShown: false }, ...ranked(2));
    expect([text(".g-brief-head"), $(".g-work"), $(".g-context")]).toEqual(["R0", null, null]);
    act(() => page.root.render(<GoldenShell panesShown />));
    expect([text(".g-brief-head"), $(".g-work") !== null]).toEqual(["R0", true]);
  });

  it("names two snoozed tasks and the case, with no more-part, when the setting shows them", async () => {
    await show({ briefing: true, settings: { showSnoozedInBriefing: true } }, ...ranked(4), task("z1", { status: "snoozed" }), task("z2", { status: "snoozed" }));
    expect(text(".g-then-tail")).toBe("2 snoozed in Tasks");
    expect($$(".g-then-rank").map((r) => r.textContent)).toEqual(["02", "03", "04"]);
  });

  it("lists three steps, more steps, and ticks a step", async () => {
    const steps = Array.from({ length: 4 }, (_, i) => task(`s${i}`, { parentId: "r0", title: `S${i}`, sortOrder: (i + 1) * 10 }));
    await show({ briefing: true }, ...ranked(1), ...steps);
    expect([$$(".g-brief-card .g-step").length, text(".g-steps-more")]).toEqual([3, "1 more steps"]);
    act(() => $('[aria-label="Complete S0"]').click());
    await vi.waitFor(async () => expect((await loadTasks()).find((x) => x.id === "s0")!.status).toBe("done"));
  });

  it("closes itself after 21 s plus the closing 340 ms; a key other than Escape holds it; Escape closes", async () => {
    vi.useFakeTimers();
    await show({ briefing: true, settings: { briefAutoClose: true } }, ...ranked(1));
    expect($(".g-brief-drain").style.animationDuration).toBe("21000ms");
    act(() => vi.advanceTimersByTime(21_000));
    expect($(".g-brief-scrim").classList.contains("is-closing")).toBe(true);
    act(() => vi.advanceTimersByTime(340));
    expect(useStore.getState().briefingOpen).toBe(false);

    act(() => useStore.getState().setBriefingOpen(true));
    pressKey(window, "a");
    expect(document.querySelector(".g-brief-drain")).toBeNull();
    act(() => vi.advanceTimersByTime(30_000));
    expect(useStore.getState().briefingOpen).toBe(true);
    pressKey(window, "Escape");
    act(() => vi.advanceTimersByTime(340));
    expect(useStore.getState().briefingOpen).toBe(false);
  });

  it("Begin closes the briefing and opens the top task's detail", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    await show({ briefing: true }, ...ranked(1));
    act(() => $(".g-brief-foot .g-btn").click());
    act(() => vi.advanceTimersByTime(340));
    expect(useStore.getState().briefingOpen).toBe(false);
    expect(document.querySelector(".g-row-title, .g-now-title")).not.toBeNull();
  });
});
