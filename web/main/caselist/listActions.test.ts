// The task list's actions, section menu and Rank on the program's SQL service: stored rows,
// toasts and undos.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { migratedTestDatabase, type TestDatabase } from "../../test/sqlDatabase";
import { makeTask as task } from "../../test/tasks";
import type { Task } from "../data/records";
import { loadCases } from "../data/repositories/cases";
import { loadTasks, saveTasks } from "../data/repositories/tasks";
import { initialMainState, useStore } from "../data/store";
import { openCaseItems } from "../tasks/caseOps";
import { addSection, addSubtask, addTaskAtSectionEnd, addTaskAtTop, captureTask, cycleMark, keepAllPending, renameCaseInList } from "./listActions";
import { completeSectionWithUndo, deleteSectionWithUndo, moveSectionToEnd, sortSectionByPriority } from "./sectionActions";
import { fakeTelemetry } from "../../test/fakeTelemetry";

const recorded: unknown[] = [];
const telemetry = fakeTelemetry({
  track: async (name, props) => void recorded.push([name, props]),
  trackTaskCompleted: async () => void recorded.push("task_completed"),
});

let t: TestDatabase;
beforeEach(async () => {
  t = await migratedTestDatabase();
  useStore.setState(initialMainState());
  recorded.length = 0;
});
afterEach(async () => {
  await t.stop();
});

async function seed(...tasks: Task[]) {
  await saveTasks(tasks);
  useStore.setState({ tasks: await loadTasks(), cases: await loadCases() });
}
const order = () => openCaseItems("tasks").map((x) => x.id);
const toasts: string[] = [];
useStore.subscribe((s, before) => {
  if (s.toast && s.toast !== before.toast) toasts.push(s.toast.text);
});
beforeEach(() => {
  toasts.length = 0;
});
const stored = async (id: string) => (await loadTasks()).find((x) => x.id === id);
const undo = () => useStore.getState().toast!.undo!();
/** Waits until the stored rows satisfy `check` (an undo runs on its own). */
const eventually = (check: () => Promise<void>) => vi.waitFor(check);

describe("list actions", () => {
  it("adds a task at the top of a numbered list and renumbers after it", async () => {
    await seed(task("a", { sortOrder: 10 }), task("b", { sortOrder: 20 }));
    const added = await addTaskAtTop("tasks", telemetry);
    expect(order()).toEqual([added.id, "a", "b"]);
    expect((await loadTasks()).map((x) => x.sortOrder).sort()).toEqual([10, 20, 30]);
    expect([toasts, recorded]).toEqual([["Task added"], [["task_created", { source: "manual", count: 1 }]]]);
  });

  it("adds a task at a section's end, a section after everything, and a subtask last", async () => {
    await seed(task("H", { kind: "heading", sortOrder: 10 }), task("a", { sortOrder: 20 }), task("b", { sortOrder: 70 }));
    const inSection = await addTaskAtSectionEnd("tasks", "H", telemetry);
    const section = await addSection("tasks");
    expect(section).toMatchObject({ kind: "heading", title: "New section", sortOrder: 50 });
    expect(order()).toEqual(["H", "a", "b", inSection!.id, section.id]);
    await addSubtask(useStore.getState().tasks.find((x) => x.id === "a")!, telemetry);
    await addSubtask(useStore.getState().tasks.find((x) => x.id === "H")!, telemetry);
    expect((await loadTasks()).filter((x) => x.parentId === "a").map((x) => x.title)).toEqual(["New subtask"]);
    expect(toasts).toEqual(["Task added", "Section added", "Subtask added"]);
  });

  it("captures a trimmed task that stands first, and nothing for blank text", async () => {
    await seed(task("a", { sortOrder: 10 }));
    expect(await captureTask("tasks", "   ", telemetry)).toBeNull();
    const captured = await captureTask("tasks", "  Buy milk ", telemetry);
    expect(captured).toMatchObject({ title: "Buy milk", sortOrder: null });
    expect(order()).toEqual([captured!.id, "a"]);
    expect(toasts).toEqual(["Task added"]);
  });

  it("keeps every pending suggestion of the case and counts them", async () => {
    await seed(task("a", { aiNew: true }), task("b", { aiNew: true }), task("c"), task("w", { aiNew: true, caseId: "work" }));
    await keepAllPending("tasks", telemetry);
    expect((await loadTasks()).map((x) => [x.id, x.aiNew]).sort()).toEqual([["a", false], ["b", false], ["c", false], ["w", true]]);
    await keepAllPending("tasks", telemetry);
    expect(toasts).toEqual(["Kept 2"]);
  });

  it("cycles the mark from none to three and back, with the flag's scores when marks follow priority", async () => {
    useStore.getState().setSettings({ marksFollowPriority: true });
    await seed(task("a", { flag: 2 }));
    await cycleMark(useStore.getState().tasks[0], telemetry);
    expect(await stored("a")).toMatchObject({ flag: 3, urgency: 90, importance: 90 });
    await cycleMark(useStore.getState().tasks[0], telemetry);
    expect(await stored("a")).toMatchObject({ flag: 0, urgency: 45, importance: 55 });
  });

  it("renames the case, and does nothing for blank or unchanged names", async () => {
    await seed();
    await renameCaseInList("tasks", "  ");
    await renameCaseInList("tasks", "Tasks");
    await renameCaseInList("tasks", " Home ");
    expect([(await loadCases())[0].name, useStore.getState().cases[0].name, toasts]).toEqual(["Home", "Home", ["Case renamed"]]);
  });
});

describe("section menu", () => {
  const CASE = () => [
    task("loose", { sortOrder: 10 }),
    task("H", { kind: "heading", title: "Errands", sortOrder: 20 }),
    task("low", { sortOrder: 30 }),
    task("high", { sortOrder: 40, flag: 3 }),
    task("sub", { parentId: "low" }),
  ];
  const heading = () => useStore.getState().tasks.find((x) => x.id === "H")!;

  it("says when a section is already at the top (after the loose tasks) or the bottom", async () => {
    await seed(...CASE());
    await moveSectionToEnd(heading(), "top");
    await moveSectionToEnd(heading(), "bottom");
    expect(toasts).toEqual(["Already at the top.", "Already at the bottom."]);
  });

  it("sorts a section, then says it is in order", async () => {
    await seed(...CASE());
    await sortSectionByPriority(heading());
    await sortSectionByPriority(heading());
    expect(order()).toEqual(["loose", "H", "high", "low"]);
    expect(toasts).toEqual(["Sorted “Errands”", "Already in that order."]);
  });

  it("completes a section with an undo that opens its tasks again", async () => {
    await seed(...CASE());
    await completeSectionWithUndo(heading());
    expect(toasts).toEqual(["Completed 2 in “Errands”"]);
    expect([(await stored("low"))!.status, (await stored("sub"))!.status]).toEqual(["done", "open"]);
    undo();
    await eventually(async () => expect([(await stored("low"))!.status, (await stored("high"))!.status]).toEqual(["open", "open"]));
    await completeSectionWithUndo(heading());
    await completeSectionWithUndo(heading());
    expect(toasts.slice(1)).toEqual(["Completed 2 in “Errands”", "Nothing open in there."]);
  });

  it.each([
    [false, "Section removed — 2 tasks kept", ["low", "high", "loose"]],
    [true, "Deleted “Errands” and 2 tasks", ["loose"]],
  ])("deletes a section (with tasks %s) and undoes it", async (withTasks, text, after) => {
    await seed(...CASE());
    await deleteSectionWithUndo(heading(), withTasks);
    expect([toasts, order()]).toEqual([[text], after]);
    undo();
    const numbers = async () => Object.fromEntries((await loadTasks()).map((x) => [x.id, x.sortOrder]));
    await eventually(async () => expect(await numbers()).toEqual({ loose: 10, H: 20, low: 30, high: 40, sub: null }));
    expect(order()).toEqual(["loose", "H", "low", "high"]);
    expect((await stored("sub"))!.parentId).toBe("low");
  });

  it("says one task in the singular", async () => {
    await seed(task("H", { kind: "heading", title: "One", sortOrder: 10 }), task("a", { sortOrder: 20 }));
    await deleteSectionWithUndo(heading(), false);
    expect(toasts).toEqual(["Section removed — 1 task kept"]);
  });
});
