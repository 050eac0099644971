// @vitest-environment jsdom
// The review pages on the program's SQL service: waking, restoring, keeping and dropping all
// suggestions, each stored; the groups, the rails and the empty state that follows the last row.
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { pageOnTestDatabase } from "../../test/pageOnDatabase";
import { makeTask as task } from "../../test/tasks";
import type { Task } from "../data/records";
import { loadTasks, saveTasks } from "../data/repositories/tasks";
import { useStore } from "../data/store";
import { CompletedPage } from "./CompletedPage";
import { RecentlyAddedPage } from "./RecentlyAddedPage";
import { SnoozedPage } from "./SnoozedPage";

const bed = pageOnTestDatabase();

async function show(view: React.ReactNode, tasks: Task[]) {
  await saveTasks(tasks);
  useStore.getState().setTasks(await loadTasks());
  await act(async () => bed.page.root.render(view));
}

const $ = <E extends Element = HTMLElement>(css: string) => bed.page.host.querySelector<E>(css);
const texts = (css: string) => [...bed.page.host.querySelectorAll(css)].map((e) => e.textContent);
const button = (text: string) => [...bed.page.host.querySelectorAll<HTMLButtonElement>("button")].find((b) => b.textContent === text || b.getAttribute("aria-label") === text)!;
const stored = async (id: string) => (await bed.db.handle.select<Record<string, unknown>>("SELECT * FROM task WHERE id = $1", [id]))[0];
const toast = () => useStore.getState().toast?.text ?? null;
const daysAhead = (n: number) => {
  const at = new Date();
  at.setDate(at.getDate() + n);
  return at.toISOString();
};

it("wakes a snoozed task at once: open, no check-in or reminder, its count kept", async () => {
  await show(<SnoozedPage />, [
    task("soon", { title: "Soon", status: "snoozed", checkinAt: daysAhead(1), remindAt: daysAhead(9), checkinCount: 2 }),
    task("later", { title: "Later on", status: "snoozed", remindAt: daysAhead(40) }),
    task("undated", { title: "Undated", status: "snoozed" }),
  ]);
  expect(texts(".vl-rev-when")).toEqual(["Tomorrow 1", "Later 1", "No date 1"]);
  expect([$(".vl-rev-next")?.textContent, $(".vl-rev-rail")?.getAttribute("aria-label")]).toEqual(["Soon", "Coming back next"]);
  expect(texts(".vl-rev-time")[2]).toBe("no date set");

  await act(async () => button("Wake it now").click());
  await vi.waitFor(() => expect(toast()).toBe("Awake"));
  expect(await stored("soon")).toMatchObject({ status: "open", checkin_at: null, remind_at: null, checkin_count: 2 });
  expect($(".vl-rev-next")?.textContent).toBe("Later on");

  await act(async () => [...bed.page.host.querySelectorAll<HTMLButtonElement>(".vl-rev-wake")].forEach((b) => b.click()));
  await vi.waitFor(() => expect($(".vl-rev-blank-h")?.textContent).toBe("Nothing snoozed."));
  expect((await stored("undated")).status).toBe("open");
  await act(async () => button("Go to your list").click());
  expect(useStore.getState().selection).toEqual({ kind: "case", id: "tasks" });
});

it("restores a finished task, archived or done, and counts the week in the spark", async () => {
  await show(<CompletedPage />, [
    task("done", { title: "Filed taxes", status: "done", updatedAt: daysAhead(0) }),
    task("old", { title: "Old", status: "archived", updatedAt: daysAhead(-1) }),
  ]);
  expect(texts(".vl-rev-when")).toEqual(["Today 1", "Yesterday 1"]);
  expect(texts(".vl-rev-tag")).toEqual(["archived"]);
  expect($(".vl-rev-name-struck")?.textContent).toBe("Filed taxes");
  expect([$(".vl-rev-figure")?.textContent, $(".vl-rev-figure-n")?.textContent, $(".vl-spark")?.getAttribute("aria-label")]).toEqual([
    "2",
    "finished in the last seven days",
    "2 finished in the last 7 days",
  ]);
  expect([...bed.page.host.querySelectorAll<HTMLElement>(".vl-spark-bar")].slice(5).map((b) => [b.style.height, b.dataset.on])).toEqual([
    ["100%", "1"],
    ["100%", "1"],
  ]);

  await act(async () => button("Restore Old").click());
  await vi.waitFor(() => expect(toast()).toBe("Back on the list"));
  expect((await stored("old")).status).toBe("open");
  expect($(".vl-rev-figure-n")?.textContent).toBe("finished this week");
  await act(async () => button("Un-complete Filed taxes").click());
  await vi.waitFor(() => expect($(".vl-rev-blank-h")?.textContent).toBe("Nothing finished yet."));
});

it("lists a suggestion until the user decides on it, however long ago it was made", async () => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
  try {
    await show(<RecentlyAddedPage />, [task("old", { title: "Renew passport", aiNew: true }), task("new", { title: "Buy stamps", aiNew: true, createdAt: new Date().toISOString() })]);
    await act(async () => vi.advanceTimersByTime(60_000));
    expect(texts(".vl-row2-title")).toEqual(["Buy stamps", "Renew passport"]);
    expect([(await stored("old")).ai_new, (await stored("new")).ai_new]).toEqual([1, 1]);
    await act(async () => button("Keep task").click());
    await vi.waitFor(() => expect(texts(".vl-row2-title")).toEqual(["Renew passport"]));
  } finally {
    vi.useRealTimers();
  }
});

it("keeps all suggestions across cases, and drops all by soft-deleting them", async () => {
  const fresh = new Date().toISOString();
  const suggestions = [
    task("s1", { title: "Buy stamps", aiNew: true, createdAt: fresh }),
    task("s2", { title: "Call bank", aiNew: true, createdAt: fresh, caseId: "work" }),
  ];
  await bed.db.handle.execute("INSERT INTO cases (id, name, position, updated_at) VALUES ('work', 'Work', 1, $1)", [fresh]);
  useStore.getState().setCases([{ id: "work", name: "Work", position: 1, updatedAt: fresh, keepPrivate: false }]);
  await show(<RecentlyAddedPage />, suggestions);
  expect(texts(".vl-rev-when").sort()).toEqual(["Work 1", "— 1"].sort());
  expect([$(".vl-rev-figure")?.textContent, $(".vl-rev-figure-n")?.textContent]).toEqual(["2", "waiting on you across 2 cases"]);
  await act(async () => button("Keep all 2").click());
  await vi.waitFor(() => expect(toast()).toBe("Kept 2"));
  expect([(await stored("s1")).ai_new, (await stored("s2")).ai_new]).toEqual([0, 0]);
  expect($(".vl-rev-blank-h")?.textContent).toBe("Nothing waiting.");

  await act(async () => {
    for (const s of suggestions) useStore.getState().patchTask(s.id, { aiNew: true, createdAt: new Date().toISOString() });
  });
  await act(async () => button("Drop all").click());
  await vi.waitFor(() => expect(toast()).toBe("Dropped 2"));
  expect(useStore.getState().tasks).toEqual([]);
  expect([(await stored("s1")).deleted_at, (await stored("s2")).deleted_at].every((d) => typeof d === "string")).toBe(true);
});

describe("at the moments its groups change, with nothing else redrawing the page", () => {
  afterEach(() => vi.useRealTimers());
  const at = (day: number, hour: number, minute = 0) => new Date(2026, 2, day, hour, minute);
  const drawAt = async (now: Date, view: React.ReactNode, tasks: Task[]) => {
    vi.useFakeTimers({ toFake: ["Date", "setTimeout", "clearTimeout"] });
    vi.setSystemTime(now);
    useStore.getState().setTasks(tasks);
    await act(async () => bed.page.root.render(view));
  };
  const advanceTo = (when: Date) => act(() => vi.advanceTimersByTime(when.getTime() - Date.now()));

  it("puts a snooze back later today under Later today until its time, and tomorrow's under Later today after midnight", async () => {
    await drawAt(at(10, 21), <SnoozedPage />, [
      task("soon", { status: "snoozed", checkinAt: at(10, 23, 30).toISOString() }),
      task("morning", { status: "snoozed", checkinAt: at(11, 9).toISOString() }),
    ]);
    expect(texts(".vl-rev-when")).toEqual(["Later today 1", "Tomorrow 1"]);
    advanceTo(at(10, 23, 29));
    expect(texts(".vl-rev-when")).toEqual(["Later today 1", "Tomorrow 1"]);
    advanceTo(at(10, 23, 30));
    expect(texts(".vl-rev-when")).toEqual(["Due back now 1", "Tomorrow 1"]);
    advanceTo(at(11, 0, 0));
    expect(texts(".vl-rev-when")).toEqual(["Due back now 1", "Later today 1"]);
  });

  it("moves what was finished today to Yesterday at midnight", async () => {
    await drawAt(at(10, 23, 50), <CompletedPage />, [task("done", { status: "done", updatedAt: at(10, 23).toISOString() })]);
    expect(texts(".vl-rev-when")).toEqual(["Today 1"]);
    advanceTo(at(11, 0, 0));
    expect(texts(".vl-rev-when")).toEqual(["Yesterday 1"]);
    expect([...bed.page.host.querySelectorAll<HTMLElement>(".vl-spark-bar")].slice(5).map((b) => b.dataset.on)).toEqual(["1", "0"]);
  });
});
