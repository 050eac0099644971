// Drops in the task list on the program's SQL service: what each drop means, the order and
// parents it leaves in the table, and the toast.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { migratedTestDatabase, type TestDatabase } from "../../test/sqlDatabase";
import { makeTask as task } from "../../test/tasks";
import type { Task } from "../data/records";
import { loadTasks, saveTasks } from "../data/repositories/tasks";
import { initialMainState, useStore } from "../data/store";
import { openCaseItems } from "../tasks/caseOps";
import type { DropPlace } from "../tasks/ordering";
import { performDrop, resolveDrop, type DropTarget } from "./drop";

let t: TestDatabase;
beforeEach(async () => {
  t = await migratedTestDatabase();
  useStore.setState(initialMainState());
});
afterEach(async () => {
  await t.stop();
});

// Loose a, b; section H with c (which has subtasks c1, c2) and d; section K with e; f in another case.
const CASE = [
  task("a", { sortOrder: 10 }),
  task("b", { sortOrder: 20 }),
  task("H", { kind: "heading", title: "H", sortOrder: 30 }),
  task("c", { sortOrder: 40, title: "C" }),
  task("c1", { parentId: "c", sortOrder: 10 }),
  task("c2", { parentId: "c", sortOrder: 20 }),
  task("d", { sortOrder: 50, title: "D" }),
  task("K", { kind: "heading", title: "K", sortOrder: 60 }),
  task("e", { sortOrder: 70 }),
  task("f", { caseId: "work", sortOrder: 10 }),
  task("done", { status: "done", sortOrder: 80 }),
];

/** The case's order as "id" or "parent>id" for subtasks, read back from the table. */
async function storedOrder(): Promise<string[]> {
  useStore.getState().setTasks(await loadTasks());
  const out: string[] = [];
  const tasks = useStore.getState().tasks;
  for (const item of openCaseItems("tasks")) {
    out.push(item.id);
    const subs = tasks.filter((x) => x.parentId === item.id && x.status === "open").sort((x, y) => (x.sortOrder ?? 0) - (y.sortOrder ?? 0));
    out.push(...subs.map((s) => `${item.id}>${s.id}`));
  }
  return out;
}

async function drop(draggedId: string, target: DropTarget, place: DropPlace) {
  await saveTasks(CASE);
  useStore.getState().setTasks(await loadTasks());
  const tasks = useStore.getState().tasks;
  const plan = resolveDrop({ caseId: "tasks", tasks, list: openCaseItems("tasks"), draggedId, target, place });
  const before = await stamps();
  const toast = await performDrop(plan, "tasks");
  const after = await stamps();
  const writes = [...after].filter(([id, stamp]) => before.get(id) !== stamp).length;
  return { plan: plan.kind, toast, order: await storedOrder(), writes };
}

/** Each row's updated_at: a saved row gets a new one. */
const stamps = async () => new Map((await t.handle.select<{ id: string; updated_at: string }>("SELECT id, updated_at FROM task")).map((r) => [r.id, r.updated_at]));

const row = (id: string): DropTarget => ({ kind: "row", id });
const END: DropTarget = { kind: "end" };
const UNCHANGED = ["a", "b", "H", "c", "c>c1", "c>c2", "d", "K", "e"];

describe("drops", () => {
  it.each<[string, string, DropTarget, DropPlace, string, string | null, string[]]>([
    ["before a row", "e", row("b"), "before", "move", "Moved", ["a", "e", "b", "H", "c", "c>c1", "c>c2", "d", "K"]],
    ["after a row", "a", row("d"), "after", "move", "Moved", ["b", "H", "c", "c>c1", "c>c2", "d", "a", "K", "e"]],
    ["on the end zone", "a", END, "before", "move", "Moved", ["b", "H", "c", "c>c1", "c>c2", "d", "K", "e", "a"]],
    ["into a row's middle", "a", row("d"), "into", "nest", "Now a subtask of D", ["b", "H", "c", "c>c1", "c>c2", "d", "d>a", "K", "e"]],
    ["into a parent, last among its subtasks", "b", row("c"), "into", "nest", "Now a subtask of C", ["a", "H", "c", "c>c1", "c>c2", "c>b", "d", "K", "e"]],
    ["beside a subtask, joining its parent", "e", row("c1"), "after", "sibling", "Moved", ["a", "b", "H", "c", "c>c1", "c>e", "c>c2", "d", "K"]],
    ["a subtask among its siblings", "c2", row("c1"), "before", "sibling", "Moved", ["a", "b", "H", "c", "c>c2", "c>c1", "d", "K", "e"]],
    ["a subtask on the end zone", "c1", END, "before", "unnest", "No longer a subtask", ["a", "b", "H", "c", "c>c2", "d", "K", "e", "c1"]],
    ["a subtask before a top-level row", "c2", row("a"), "before", "unnest", "No longer a subtask", ["c2", "a", "b", "H", "c", "c>c1", "d", "K", "e"]],
    ["a section block before another row", "K", row("H"), "before", "block", "Moved", ["a", "b", "K", "e", "H", "c", "c>c1", "c>c2", "d"]],
    ["a section block to the end", "H", END, "before", "block", "Moved", ["a", "b", "K", "e", "H", "c", "c>c1", "c>c2", "d"]],
  ])("%s", async (_, dragged, target, place, plan, toast, order) => {
    expect(await drop(dragged, target, place)).toMatchObject({ plan, toast, order });
  });

  it.each<[string, string | null, DropTarget, DropPlace]>([
    ["a heading on its own task", "H", row("d"), "after"],
    ["a heading into a task", "H", row("a"), "into"],
    ["a task with open subtasks into another (never nests)", "c", row("a"), "into"],
    ["a task with open subtasks beside a subtask", "c", row("c1"), "before"],
    ["a task into a subtask", "a", row("c1"), "into"],
    ["a row on itself", "a", row("a"), "after"],
    ["nothing dragged", null, row("a"), "before"],
    ["a task of another case", "f", row("a"), "before"],
    ["onto a task of another case", "a", row("f"), "before"],
    ["onto a done task", "a", row("done"), "before"],
    ["an id nobody knows", "ghost", END, "before"],
  ])("does nothing for %s", async (_, dragged, target, place) => {
    expect(await drop(dragged as string, target, place)).toEqual({ plan: "none", toast: null, order: UNCHANGED, writes: 0 });
  });

  it("writes only the rows whose number changed", async () => {
    // b 20 → 10 and a 10 → 20; every later item keeps its number.
    expect((await drop("b", row("a"), "before")).writes).toBe(2);
  });
});

describe("nesting when the dragged task is private or public", () => {
  it("keeps a private task private under a public parent", async () => {
    const tasks: Task[] = [task("p", { sortOrder: 10 }), task("s", { sortOrder: 20, keepPrivate: true })];
    await saveTasks(tasks);
    useStore.getState().setTasks(await loadTasks());
    const plan = resolveDrop({ caseId: "tasks", tasks: useStore.getState().tasks, list: openCaseItems("tasks"), draggedId: "s", target: row("p"), place: "into" });
    await performDrop(plan, "tasks");
    expect((await loadTasks()).find((x) => x.id === "s")).toMatchObject({ parentId: "p", keepPrivate: true, sortOrder: 10 });
  });
});
