// Task and case operations on the program's SQL service: the store, the stored rows and the
// outbox entries each operation leaves.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { migratedTestDatabase, type TestDatabase } from "../../test/sqlDatabase";
import { makeTask as task } from "../../test/tasks";
import type { Task } from "../data/records";
import { loadTasks, saveTasks } from "../data/repositories/tasks";
import { initialMainState, useStore } from "../data/store";
import {
  addTaskToSection,
  applyOrder,
  completeSection,
  deleteSection,
  moveSection,
  openCaseItems,
  orderSnapshot,
  restoreOrder,
  sortSection,
  undoDeleteSection,
} from "./caseOps";
import { makeTask } from "./makeTask";
import { attachSubtask, makeSubtask, moveToCase, restoreTasks, updateTask, updateTasks } from "./taskOps";
import { fakeTelemetry } from "../../test/fakeTelemetry";

const events: Array<[string, unknown]> = [];
const telemetry = fakeTelemetry({
  track: async (name, props) => {
    events.push([name, props]);
  },
});

let t: TestDatabase;
beforeEach(async () => {
  t = await migratedTestDatabase();
  useStore.setState(initialMainState());
  events.length = 0;
});
afterEach(async () => {
  await t.stop();
});

/** Saves the tasks, loads them into the store, and starts counting outbox entries from here. */
async function seed(...tasks: Task[]) {
  await saveTasks(tasks);
  useStore.getState().setTasks(await loadTasks());
  t.handle.outbox.set({ ownerKey: "owner", onChange: () => {} });
}

const queued = async () =>
  (await t.handle.select<{ entity_id: string }>("SELECT entity_id FROM outbox ORDER BY queued_at, rowid")).map((r) => r.entity_id);
const stored = async () => new Map((await loadTasks()).map((x) => [x.id, x]));
const numbers = (list: readonly Task[]) => list.map((x) => [x.id, x.sortOrder]);
/** Stored numbers by id (saves move rows to the end of the load order, so the order says nothing). */
const storedNumbers = async () => Object.fromEntries(numbers([...(await stored()).values()]));
const order = (caseId = "tasks") => openCaseItems(caseId).map((x) => x.id);
const h = (id: string, sortOrder: number) => task(id, { kind: "heading", title: id, sortOrder });

describe("task operations", () => {
  it("makes tasks with the hand-made defaults", () => {
    const made = makeTask("Call Anna", "work");
    expect(made).toMatchObject({
      title: "Call Anna", caseId: "work", category: "other", urgency: 45, importance: 55, status: "open", checkinCount: 0,
      calendarBound: false, source: "manual", flag: 0, structuring: "none", aiNew: false, sortOrder: null, parentId: null,
      kind: "task", briefPinned: false, keepPrivate: false,
    });
    expect(made.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(made.createdAt).toBe(made.updatedAt);
    expect(Object.keys(made)).not.toContain("notes");
  });

  it("updates the store first and saves the whole record; a missing task writes nothing", async () => {
    await seed(task("a", { notes: "keep me" }));
    const pending = updateTask("a", (current) => ({ flag: current.flag + 2 }));
    expect(useStore.getState().tasks[0].flag).toBe(2);
    const changed = await pending;
    expect(changed).toMatchObject({ flag: 2, notes: "keep me" });
    expect(changed!.updatedAt > "2026-03-01").toBe(true);
    expect((await stored()).get("a")).toEqual(changed);
    expect(await updateTask("missing", { flag: 1 })).toBeNull();
    expect(await queued()).toEqual(["a"]);
  });

  it("writes a change made while a batch waits to start after the batch, so the batch never overwrites it", async () => {
    await seed(task("a"), task("b"));
    const batch = updateTasks([{ id: "a", patch: { flag: 1 } }, { id: "b", patch: { flag: 1 } }]);
    const single = updateTask("a", { flag: 3 });
    await Promise.all([batch, single]);
    expect([(await stored()).get("a")!.flag, useStore.getState().tasks.find((x) => x.id === "a")!.flag]).toEqual([3, 3]);
  });

  it.each([
    [false, false, false],
    [true, false, true],
    [false, true, true],
  ])("attaches a subtask (own private %s, parent private %s) as private %s", async (own, parent, expected) => {
    await seed(task("p", { keepPrivate: parent }), task("c", { keepPrivate: own }));
    await attachSubtask("c", "p");
    expect((await stored()).get("c")).toMatchObject({ parentId: "p", keepPrivate: expected });
  });

  it("makes a subtask from the parent's current record", async () => {
    await seed(task("p", { caseId: "work" }));
    useStore.getState().patchTask("p", { keepPrivate: true });
    expect(makeSubtask(task("p"), "Step")).toMatchObject({ parentId: "p", caseId: "work", keepPrivate: true, sortOrder: null });
  });

  it("moves a parent to another case with all its subtasks; a subtask moved alone is top-level there", async () => {
    await seed(task("p"), task("s1", { parentId: "p" }), task("s2", { parentId: "p", status: "done" }), task("q"), task("qs", { parentId: "q" }));
    expect(await moveToCase("p", "work")).toMatchObject({ id: "p", caseId: "work" });
    await moveToCase("qs", "work");
    expect([...(await stored()).values()].map((x) => [x.id, x.caseId, x.parentId]).sort()).toEqual([
      ["p", "work", null], ["q", "tasks", null], ["qs", "work", null], ["s1", "work", "p"], ["s2", "work", "p"],
    ]);
    expect(useStore.getState().tasks.find((x) => x.id === "s1")!.caseId).toBe("work");
    expect(await queued()).toEqual(["p", "s1", "s2", "qs"]);
  });

  it("restores deleted tasks into the store and the table", async () => {
    await seed(task("a", { deletedAt: "2026-03-02T00:00:00.000Z" }));
    await restoreTasks([task("a", { deletedAt: "2026-03-02T00:00:00.000Z" })]);
    const back = (await stored()).get("a")!;
    expect(back.deletedAt).toBeUndefined();
    expect(useStore.getState().tasks).toEqual([back]);
  });
});

describe("order", () => {
  it("writes only the numbers that change, one save and outbox entry each", async () => {
    await seed(task("a", { sortOrder: 10 }), task("b", { sortOrder: 20 }), task("c"));
    const changes = vi.fn();
    const unsubscribe = useStore.subscribe(changes);
    const count = await applyOrder([
      { id: "c", sortOrder: 10 },
      { id: "a", sortOrder: 20 },
      { id: "b", sortOrder: 20 },
      { id: "gone", sortOrder: 40 },
    ]);
    unsubscribe();
    expect(count).toBe(2);
    expect(await queued()).toEqual(["c", "a"]);
    expect(changes).toHaveBeenCalledTimes(1);
    expect(await storedNumbers()).toEqual({ a: 20, b: 20, c: 10 });
  });

  it("restores only the numbered entries of a snapshot", async () => {
    await seed(task("a", { sortOrder: 10 }), task("b"));
    const before = orderSnapshot("tasks");
    expect(before).toEqual([{ id: "b", sortOrder: null }, { id: "a", sortOrder: 10 }]);
    await applyOrder([{ id: "a", sortOrder: 20 }, { id: "b", sortOrder: 10 }]);
    await restoreOrder(before);
    expect(await storedNumbers()).toEqual({ a: 10, b: 10 });
  });
});

describe("sections", () => {
  it.each<[string, "up" | "down" | "top" | "bottom", string, boolean, string[]]>([
    ["top on the first section after loose tasks", "top", "H1", false, ["loose", "H1", "a", "H2", "b"]],
    ["up on the first section after loose tasks", "up", "H1", false, ["loose", "H1", "a", "H2", "b"]],
    ["bottom on the last section", "bottom", "H2", false, ["loose", "H1", "a", "H2", "b"]],
    ["up", "up", "H2", true, ["loose", "H2", "b", "H1", "a"]],
    ["down", "down", "H1", true, ["loose", "H2", "b", "H1", "a"]],
    ["an unknown heading", "down", "zz", false, ["loose", "H1", "a", "H2", "b"]],
  ])("moves a section: %s", async (_, direction, heading, moved, expected) => {
    await seed(task("loose", { sortOrder: 5 }), h("H1", 10), task("a", { sortOrder: 20 }), h("H2", 30), task("b", { sortOrder: 40 }));
    expect(await moveSection("tasks", heading, direction)).toBe(moved);
    expect(order()).toEqual(expected);
    if (!moved) expect(await queued()).toEqual([]);
  });

  it("moves the first section to the top when it has no loose tasks before it", async () => {
    await seed(h("H1", 10), task("a", { sortOrder: 20 }), h("H2", 30));
    expect(await moveSection("tasks", "H2", "top")).toBe(true);
    expect(numbers(openCaseItems("tasks"))).toEqual([["H2", 10], ["H1", 20], ["a", 30]]);
  });

  it("sorts one section by score and leaves the others alone", async () => {
    await seed(
      task("x", { sortOrder: 10 }),
      task("y", { sortOrder: 20, flag: 3 }),
      h("H", 30),
      task("low", { sortOrder: 40 }),
      task("high", { sortOrder: 50, flag: 3 }),
    );
    expect(await sortSection("tasks", "H")).toBe(2);
    expect(order()).toEqual(["x", "y", "H", "high", "low"]);
    expect(await sortSection("tasks", "H")).toBe(0);
  });

  it("adds a task at the end of a section, numbered, saved and recorded", async () => {
    await seed(h("H1", 10), task("a", { sortOrder: 20 }), h("H2", 30), task("b", { sortOrder: 40 }));
    const added = await addTaskToSection("tasks", "H1", telemetry);
    expect(order()).toEqual(["H1", "a", added!.id, "H2", "b"]);
    expect((await stored()).get(added!.id)).toMatchObject({ title: "New task", sortOrder: 30 });
    expect(await queued()).toEqual([added!.id, added!.id, "H2", "b"]);
    expect(events).toEqual([["task_created", { source: "manual", count: 1 }]]);
    expect(await addTaskToSection("tasks", "missing", telemetry)).toBeNull();
  });

  it("adds to the loose tasks even when there are none yet", async () => {
    await seed(h("H1", 10));
    const added = await addTaskToSection("tasks", null, telemetry);
    expect(order()).toEqual([added!.id, "H1"]);
  });

  it("completes a section's open tasks without touching their subtasks", async () => {
    await seed(h("H", 10), task("a", { sortOrder: 20 }), task("sub", { parentId: "a" }), h("H2", 30), task("b", { sortOrder: 40 }));
    const done = await completeSection("tasks", "H");
    expect(done.map((x) => x.id)).toEqual(["a"]);
    const rows = await stored();
    expect([rows.get("a")!.status, rows.get("sub")!.status, rows.get("b")!.status]).toEqual(["done", "open", "open"]);
    expect(await completeSection("tasks", "missing")).toEqual([]);
  });

  it("deletes a section with its tasks and subtasks; undo brings every record and number back", async () => {
    await seed(
      task("loose"),
      h("H", 10),
      task("a", { sortOrder: 20 }),
      task("sub", { parentId: "a", status: "done" }),
      h("H2", 30),
      task("b", { sortOrder: 40 }),
    );
    const before = await stored();
    const result = await deleteSection(before.get("H")!, true);
    expect(result).toMatchObject({ taskCount: 1, keptTasks: false });
    expect(result!.removed.map((x) => x.id)).toEqual(["H", "a", "sub"]);
    expect([...(await stored()).keys()].sort()).toEqual(["H2", "b", "loose"]);
    expect(useStore.getState().tasks.map((x) => x.id).sort()).toEqual(["H2", "b", "loose"]);

    await undoDeleteSection(result!);
    const after = await stored();
    expect([...after.keys()].sort()).toEqual([...before.keys()].sort());
    for (const [id, was] of before) expect([id, after.get(id)!.sortOrder, after.get(id)!.parentId]).toEqual([id, was.sortOrder, was.parentId]);
    expect(order()).toEqual(["loose", "H", "a", "H2", "b"]);
  });

  it("deletes the last section keeping its tasks, which become the first items; undo keeps the numbers it gave", async () => {
    await seed(task("x", { sortOrder: 10 }), h("H", 20), task("b", { sortOrder: 40 }), task("a"));
    expect(order()).toEqual(["a", "x", "H", "b"]);
    const result = await deleteSection((await stored()).get("H")!, false);
    expect(result).toMatchObject({ taskCount: 1, keptTasks: true });
    expect(result!.removed.map((x) => x.id)).toEqual(["H"]);
    expect(numbers(openCaseItems("tasks"))).toEqual([["b", 10], ["a", 20], ["x", 30]]);
    expect((await stored()).has("H")).toBe(false);

    await undoDeleteSection(result!);
    expect(await storedNumbers()).toEqual({ x: 10, H: 20, b: 40, a: 20 });
  });
});
