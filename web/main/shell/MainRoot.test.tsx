// @vitest-environment jsdom
// The classic shell on the program's SQL service: cases made, renamed, deleted and their toasts;
// the toast's timing; the zoom keys; onboarding and the tour; the routes' placeholders.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { migratedTestDatabase, type TestDatabase } from "../../test/sqlDatabase";
import { makeTask as task } from "../../test/tasks";
import { loadCases } from "../data/repositories/cases";
import { loadTasks, saveTask } from "../data/repositories/tasks";
import { loadSettings, saveSetting } from "../data/settings";
import { initialMainState, useStore } from "../data/store";
import { TOAST_FADE_MS, TOAST_MS, TOAST_WITH_UNDO_MS } from "../ui/ToastHost";
import { createPageServices } from "../assembly";
import { ServicesProvider, type PageServices } from "../services/pageServices";
import { MainRoot } from "./MainRoot";
import { LAYOUTS } from "./layouts";
import { fakeTelemetry } from "../../test/fakeTelemetry";

const tracked = { events: [] as string[] };

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let t: TestDatabase;
let root: Root;
let services: PageServices;
const host = () => document.getElementById("root")!;
const $ = (selector: string) => host().querySelector<HTMLElement>(selector);
const $$ = (selector: string) => [...document.querySelectorAll<HTMLElement>(selector)];
const caseNames = () => $$(".vl-side-cases .vl-side-name").map((e) => e.textContent);
const caseItem = (name: string) => $$(".vl-side-cases .vl-side-item").find((e) => e.title === name)!;
const menuItem = (label: string) => $$(".vl-ctx [role=menuitem]").find((e) => e.textContent?.startsWith(label));
const toastText = () => document.querySelector(".vl-toast-text")?.textContent ?? null;
const key = (target: EventTarget, init: KeyboardEventInit) =>
  act(async () => void target.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init })));
const click = (el: Element | null | undefined) => act(async () => (el as HTMLElement).click());
const settled = () => act(async () => new Promise<void>((r) => setTimeout(r, 60)));
/** Lets React draw until `check` passes: a view that is a script of its own comes once it is loaded. */
const eventually = (check: () => void) =>
  vi.waitFor(async () => {
    await settled();
    check();
  });
const row = async (query: string, values: unknown[] = []) => (await t.handle.select(query, values as never[]))[0];

async function mount(settings: Record<string, unknown> = {}) {
  for (const [k, v] of Object.entries({ onboardingDone: true, tutorialDone: true, ...settings })) await saveSetting(k, v);
  useStore.getState().setSettings(await loadSettings());
  await services.lists.loadOnce();
  useStore.getState().setBriefingOpen(false);
  root = createRoot(host());
  await act(async () =>
    root.render(
      <ServicesProvider services={services}>
        <MainRoot />
      </ServicesProvider>,
    ),
  );
  // The layout is a script of its own.
  await eventually(() => expect(document.querySelector(".vl-shell .vl-main, .vl-shell-golden .g-shell")).not.toBeNull());
}

// The page loads its layout's script while it starts; so do these tests, before they count time.
beforeAll(() => Promise.all([LAYOUTS.classic.preload(), LAYOUTS.golden.preload()]));
beforeEach(async () => {
  t = await migratedTestDatabase();
  t.bridge.reply("plugin:notification|is_permission_granted", () => true);
  document.body.innerHTML = '<div id="root"></div>';
  useStore.setState(initialMainState());
  services = createPageServices({ telemetry: fakeTelemetry({ track: async (name) => void tracked.events.push(name) }) });
  tracked.events = [];
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(async () => {
  await act(async () => root?.unmount());
  vi.useRealTimers();
  vi.restoreAllMocks();
  await t.stop();
});

describe("cases", () => {
  it("makes a case, renames it in place, and keeps the old name for blanks", async () => {
    await mount();
    await click($(".vl-side-new"));
    await vi.waitFor(() => expect(document.activeElement?.className).toBe("vl-side-rename"));
    const field = document.activeElement as HTMLInputElement;
    expect([field.value, field.selectionStart, field.selectionEnd]).toEqual(["New case", 0, 8]);
    expect(useStore.getState().selection).toEqual({ kind: "case", id: (await loadCases())[1].id });
    field.value = "  Garden  ";
    await key(field, { key: "Enter" });
    await act(async () => field.blur());
    await vi.waitFor(() => expect(caseNames()).toEqual(["Tasks", "Garden"]));
    expect(toastText()).toBe("Case renamed");
    expect(document.activeElement).toBe(caseItem("Garden"));

    // F2 on the item, then blanks: nothing renamed, no new toast.
    await act(async () => useStore.getState().clearToast());
    await key(caseItem("Garden"), { key: "F2" });
    const again = document.activeElement as HTMLInputElement;
    again.value = "   ";
    await act(async () => again.blur());
    await settled();
    expect(caseNames()).toEqual(["Tasks", "Garden"]);
    expect(toastText()).toBeNull();

    // Escape cancels; a click on the selected case's name starts renaming.
    await click(caseItem("Garden").querySelector(".vl-side-name"));
    const third = document.activeElement as HTMLInputElement;
    third.value = "Nope";
    await key(third, { key: "Escape" });
    await settled();
    expect(caseNames()).toEqual(["Tasks", "Garden"]);
    expect((await loadCases()).map((c) => c.name)).toEqual(["Tasks", "Garden"]);
  });

  it("deletes the active, selected case: its tasks move, tasks is activated and selected, two toasts in turn", async () => {
    const work = await import("../data/repositories/cases").then((m) => m.createCase("Work"));
    await import("../data/repositories/cases").then((m) => m.setCasePrivate(work.id, true));
    await saveTask(task("w1", { caseId: work.id }));
    await saveTask(task("t1"));
    await mount({ activeCaseId: work.id });
    expect(useStore.getState().selection).toEqual({ kind: "case", id: work.id });
    expect(caseItem("Work").querySelector(".vl-side-star")?.getAttribute("title")).toBe("Active case - feeds the login briefing");
    expect(caseItem("Work").querySelector(".vl-side-count")?.textContent).toBe("1");

    const toasts: string[] = [];
    const unsubscribe = useStore.subscribe((s, before) => {
      if (s.toast && s.toast !== before.toast) toasts.push(s.toast.text);
    });
    await act(async () => caseItem("Work").dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, clientX: 40, clientY: 60 })));
    expect(menuItem("Make active")).toBeDefined();
    expect(document.activeElement).toBe(menuItem("Make active"));
    await click(menuItem("Delete case"));
    await vi.waitFor(() => expect(caseNames()).toEqual(["Tasks"]));
    unsubscribe();
    expect(toasts).toEqual(["Now feeding your brief", "Case deleted"]);
    expect(toastText()).toBe("Case deleted");
    expect(document.querySelector(".vl-ctx")).toBeNull();
    expect(useStore.getState().selection).toEqual({ kind: "case", id: "tasks" });
    expect(useStore.getState().settings.activeCaseId).toBe("tasks");
    expect(await row("SELECT value FROM settings WHERE key = 'activeCaseId'")).toEqual({ value: "tasks" });
    expect(useStore.getState().tasks.find((x) => x.id === "w1")).toMatchObject({ caseId: "tasks", keepPrivate: true });
    expect((await loadTasks()).find((x) => x.id === "w1")).toMatchObject({ caseId: "tasks", keepPrivate: true });
  });

  it("opens the menu from the keyboard, offers no delete for tasks, and keeps a case private", async () => {
    await mount();
    await key(caseItem("Tasks"), { key: "F10", shiftKey: true });
    expect(menuItem("Rename")).toBeDefined();
    expect(menuItem("Delete case")).toBeUndefined();
    await key(document.activeElement!, { key: "ArrowUp" });
    expect(document.activeElement).toBe(menuItem("Keep private"));
    expect(menuItem("Keep private")?.querySelector(".vl-menu-sub")?.textContent).toBe("AI never sees anything in it.");
    await click(menuItem("Keep private"));
    await vi.waitFor(() => expect(useStore.getState().cases[0].keepPrivate).toBe(true));
    expect(toastText()).toBe("Hidden from the AI");
    expect(document.querySelector(".vl-ctx")).toBeNull();

    caseItem("Tasks").focus();
    await key(caseItem("Tasks"), { key: "ContextMenu" });
    expect(menuItem("Stop keeping private")?.querySelector(".vl-menu-sub")?.textContent).toBe("AI can see this case again.");
    await key(document, { key: "Escape" });
    expect(document.querySelector(".vl-ctx")).toBeNull();
    expect(document.activeElement).toBe(caseItem("Tasks"));
  });
});

describe("navigation", () => {
  it("shows each destination under its key, with tabs only for a case", async () => {
    await mount({ matrixEnabled: false, chatCapture: true });
    await act(async () => useStore.getState().setMainView("matrix"));
    const entrance = () => $(".vl-classic-destination-entrance")!;
    expect(entrance().dataset.viewKey).toBe("case:tasks:ranked");
    expect($$(".vl-toolbar [role=tab]").map((b) => [b.textContent, b.getAttribute("aria-selected")])).toEqual([
      ["Ranked", "true"],
      ["Calendar", "false"],
      ["Chat", "false"],
    ]);
    await click($$(".vl-toolbar [role=tab]")[2]);
    expect(entrance().dataset.viewKey).toBe("case:tasks:chat");
    await eventually(() => expect(entrance().querySelector(".vl-chatdock-pane")).not.toBeNull());
    expect($(".vl-rail")?.getAttribute("aria-label")).toBe("Planner");
    expect($(".vl-rail .vl-grid-port")?.getAttribute("aria-label")).toBe("Day planner");

    for (const [name, kind, css, text] of [
      ["Snoozed", "snoozed", ".vl-rev-blank-h", "Nothing snoozed."],
      ["Completed", "completed", ".vl-rev-blank-h", "Nothing finished yet."],
      ["Calendar", "calendar", ".vl-cal-modes .vl-cal-mode-on", "Month"],
      ["Recently Added", "recent", ".vl-rev-blank-h", "Nothing waiting."],
      ["Settings", "settings", "h1, h2", "Settings."],
    ]) {
      const item = $$(".vl-side-builtin").find((e) => e.querySelector(".vl-side-name")?.textContent === name)!;
      await key(item, { key: "Enter" });
      await eventually(() =>
        expect([entrance().dataset.viewKey, entrance().querySelector(css)?.textContent, item.getAttribute("aria-current")]).toEqual([kind, text, "page"]),
      );
      expect($(".vl-toolbar")).toBeNull();
      expect($(".vl-rail")).toBeNull();
    }
    expect($$(".vl-side-builtin .vl-side-name").map((e) => e.textContent)).not.toContain("Stats");
    await click($(".vl-side-brief"));
    expect(useStore.getState().briefingOpen).toBe(true);
    expect($(".vl-side-brief")?.getAttribute("aria-current")).toBeNull();
  });

  it("shows Stats only to the build's owner account", async () => {
    const owner = "6f1c1c1e-5b8a-4a55-9c1e-3f4f9d2b7a10";
    vi.stubEnv("VITE_YX_OWNER_ACCOUNT_ID", owner);
    await t.handle.execute("INSERT INTO sync_state (id, user_id) VALUES (1, $1)", [owner]);
    await mount();
    const stats = () => $$(".vl-side-builtin").find((e) => e.querySelector(".vl-side-name")?.textContent === "Stats");
    await vi.waitFor(() => expect(stats()?.title).toBe("Stats"));
    await click(stats());
    await eventually(() => expect($(".vl-classic-destination-entrance .vl-stats-title")?.textContent).toBe("Usage statistics"));
    vi.unstubAllEnvs();
  });

  it("selects tasks when the active case is gone, and counts the sidebar in one pass", async () => {
    await saveTask(task("a", { aiNew: true }));
    await saveTask(task("b"));
    await saveTask(task("orphan", { parentId: "deleted parent" })); // drawn nowhere, so counted nowhere
    await saveTask(task("h", { kind: "heading" }));
    await saveTask(task("s", { status: "snoozed" }));
    await mount({ activeCaseId: "gone" });
    expect(useStore.getState().selection).toEqual({ kind: "case", id: "tasks" });
    const count = (accent: string) => $(`.${accent} .vl-side-count`)?.textContent ?? null;
    expect([count("vl-side-brief"), count("vl-side-snoozed"), count("vl-side-recent"), count("vl-side-done")]).toEqual([null, "1", "1", null]);
    expect(caseItem("Tasks").querySelector(".vl-side-count")?.textContent).toBe("2");
  });
});

describe("toasts and zoom", () => {
  it("shows a toast 2.2 s (5 s with Undo), fades it 220 ms, and restarts for the same text", async () => {
    await mount();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    await act(async () => useStore.getState().showToast("Saved"));
    await act(async () => vi.advanceTimersByTime(TOAST_MS - 100));
    await act(async () => useStore.getState().showToast("Saved"));
    await act(async () => vi.advanceTimersByTime(TOAST_MS - 1));
    expect(document.querySelector(".vl-toast-leaving")).toBeNull();
    await act(async () => vi.advanceTimersByTime(1));
    expect(document.querySelector(".vl-toast-leaving")?.textContent).toBe("Saved");
    await act(async () => vi.advanceTimersByTime(TOAST_FADE_MS));
    expect(useStore.getState().toast).toBeNull();
    expect(document.querySelector(".vl-toast-layer")).toBeNull();

    let undone = 0;
    await act(async () => useStore.getState().showToast("Deleted", () => undone++));
    expect(document.querySelector(".vl-toast-layer")?.getAttribute("aria-live")).toBe("polite");
    await act(async () => vi.advanceTimersByTime(TOAST_WITH_UNDO_MS - 1));
    expect(document.querySelector(".vl-toast-leaving")).toBeNull();
    await click(document.querySelector(".vl-toast-undo"));
    expect([undone, useStore.getState().toast]).toEqual([1, null]);
  });

  it("zooms in tens with Ctrl, stores it, says it, and ignores Ctrl+Alt and a step that changes nothing", async () => {
    await mount({ uiScale: 95 });
    const zoom = async (k: string, alt = false) => {
      await act(async () => useStore.getState().clearToast());
      await key(window, { key: k, ctrlKey: true, altKey: alt });
      await settled();
      return [useStore.getState().settings.uiScale, toastText()];
    };
    expect(await zoom("=")).toEqual([100, "Zoom 100%"]);
    expect(await zoom("0")).toEqual([100, null]);
    expect(await zoom("-")).toEqual([90, "Zoom 90%"]);
    expect(await zoom("=", true)).toEqual([90, null]);
    expect(await row("SELECT value FROM settings WHERE key = 'uiScale'")).toEqual({ value: "90" });
    await act(async () => useStore.getState().setSettings({ uiScale: 200 }));
    expect(await zoom("+")).toEqual([200, null]);
  });
});

describe("onboarding and the tour", () => {
  it("stays open and usable when the flag cannot be written, and finishes when it can", async () => {
    await mount({ onboardingDone: false, tutorialDone: false });
    expect(tracked.events).toEqual(["onboarding_seen"]);
    const dialog = () => document.querySelector('[role=dialog][aria-label="Account setup"]');
    expect(dialog()).not.toBeNull();
    await t.handle.execute("CREATE TRIGGER refuse BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'read-only'); END");
    await click($$(".vl-onboarding-secondary")[0]);
    await vi.waitFor(() => expect(console.error).toHaveBeenCalled());
    expect(dialog()).not.toBeNull();
    expect(($(".vl-onboarding-secondary") as HTMLButtonElement).disabled).toBe(false);

    await click($(".vl-onboarding-primary"));
    expect($(".vl-onboarding-auth .vl-sync")).not.toBeNull();
    await key(document.activeElement!, { key: "Escape" });
    expect($(".vl-onboarding-wordmark")).not.toBeNull();

    await t.handle.execute("DROP TRIGGER refuse");
    await click($(".vl-onboarding-secondary"));
    await vi.waitFor(() => expect(dialog()).toBeNull());
    expect(await row("SELECT value FROM settings WHERE key = 'onboardingDone'")).toEqual({ value: "true" });
    // The Brief is closed and the tour has not been taken: it starts.
    expect(document.querySelector('[role=dialog][aria-label="Tutorial"]')).not.toBeNull();
  });

  it("finishes on its own when sync starts", async () => {
    await mount({ onboardingDone: false });
    await act(async () => useStore.getState().setSync({ syncStatus: "syncing" }));
    expect(document.querySelector(".vl-onboarding")).toBeNull();
    await vi.waitFor(() => expect(useStore.getState().settings.onboardingDone).toBe(true));
    expect(await row("SELECT value FROM settings WHERE key = 'onboardingDone'")).toEqual({ value: "true" });
  });

  it("walks the steps by keys and buttons and remembers the finish", async () => {
    await mount({ tutorialDone: false });
    const stepText = () => document.querySelector(".vl-tut-step")?.textContent;
    expect(stepText()).toBe("Step 1 of 10");
    expect(document.querySelector(".vl-tut-skip")?.textContent).toBe("Skip the tour");
    expect(document.activeElement?.textContent).toBe("Next");
    // Enter on the focused Next goes through the button once; the window's handler leaves it.
    await key(document.activeElement!, { key: "Enter" });
    await click(document.activeElement);
    expect(stepText()).toBe("Step 2 of 10");
    await key(window, { key: "ArrowLeft" });
    await key(window, { key: "ArrowLeft" });
    expect(stepText()).toBe("Step 1 of 10");
    for (let i = 0; i < 12; i++) await key(window, { key: "ArrowRight" });
    expect(stepText()).toBe("Step 10 of 10");
    expect(document.querySelector(".vl-tut-skip")?.textContent).toBe("Close");
    expect(document.querySelector(".vl-action-done")?.textContent).toBe("Start using Yoxel");
    expect($$(".vl-tut-pip-done")).toHaveLength(9);
    // The settings entry exists: the card sits to its right, with four dimming panels around it.
    expect(document.querySelector(".vl-tut-card")?.classList.contains("vl-tut-placed")).toBe(true);
    expect($$(".vl-tut-dim")).toHaveLength(4);
    await key(window, { key: "Escape" });
    await vi.waitFor(() => expect(document.querySelector(".vl-tut")).toBeNull());
    expect(await row("SELECT value FROM settings WHERE key = 'tutorialDone'")).toEqual({ value: "true" });
  });

  it("never shows in the golden layout, even when asked for", async () => {
    await mount({ tutorialDone: false, shell: "golden" });
    await act(async () => useStore.getState().setTutorialOpen(true));
    await eventually(() => expect($(".vl-shell-golden > .g-shell")).not.toBeNull());
    expect(document.querySelector(".vl-tut")).toBeNull();
  });
});

describe("appearance and the launch's wallpaper", () => {
  const titlebar = () => t.bridge.calls.filter((c) => c.cmd === "set_titlebar_colors").map((c) => c.args);
  const colours = (bg: string, text: string) => {
    document.documentElement.style.setProperty("--vl-bg", bg);
    document.documentElement.style.setProperty("--vl-text", text);
  };
  afterEach(() => document.documentElement.removeAttribute("style"));

  it("colours the title bar at the first render and after each change of skin, not otherwise", async () => {
    colours("#faf8f3", "#1f1c17");
    await mount({ skin: "daylight" });
    expect(titlebar()).toEqual([{ caption: 0xf3f8fa, text: 0x171c1f }]);
    colours("#000000", "#ffffff");
    await act(async () => useStore.getState().setSettings({ uiScale: 120 }));
    expect(titlebar()).toHaveLength(1);
    await act(async () => useStore.getState().setSettings({ skin: "clone" }));
    expect(document.documentElement.getAttribute("data-skin")).toBe("clone");
    expect(titlebar()).toEqual([
      { caption: 0xf3f8fa, text: 0x171c1f },
      { caption: 0, text: 16_777_215 },
    ]);
  });

  it("with the overlay on paints the active case's open tasks once per page load, however often the root mounts", async () => {
    const painted: string[] = [];
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(
      () => ({ fillRect() {}, fillText: (text: string) => painted.push(text) }) as never,
    );
    vi.spyOn(HTMLCanvasElement.prototype, "toBlob").mockImplementation((done: BlobCallback) =>
      done({ arrayBuffer: async () => new Uint8Array([0x89]).buffer } as Blob),
    );
    await saveTask(task("here", { title: "In the active case", caseId: "tasks" }));
    await saveTask(task("gone", { title: "Done already", caseId: "tasks", status: "done" }));
    await saveTask(task("away", { title: "In another case", caseId: "home", urgency: 99 }));
    await mount({ wallpaperOverlay: true });
    await vi.waitFor(() => expect(t.bridge.calls.map((c) => c.cmd)).toContain("apply_wallpaper_overlay"));
    expect(painted).toContain("In the active case");
    expect(painted).not.toContain("In another case");
    expect(painted).not.toContain("Done already");
    await act(async () => root.unmount());
    await mount({ wallpaperOverlay: true });
    expect(t.bridge.calls.filter((c) => c.cmd === "save_wallpaper_png")).toHaveLength(1);
  });

  it("with the overlay off paints nothing", async () => {
    await mount({ wallpaperOverlay: false });
    expect(t.bridge.calls.map((c) => c.cmd)).not.toContain("save_wallpaper_png");
  });
});
