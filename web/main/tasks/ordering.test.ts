import { describe, expect, it } from "vitest";
import { makeTask as task } from "../../test/tasks";
import type { Task } from "../data/records";
import {
  dropPlace,
  flattenSections,
  groupSections,
  listedOpen,
  listOrder,
  placeItems,
  rankWithinSections,
  renumber,
  sectionOf,
  subtasksInOrder,
} from "./ordering";

const ids = (list: readonly { id: string }[]) => list.map((t) => t.id);
const created = (minute: number) => `2026-03-01T09:${String(minute).padStart(2, "0")}:00.000Z`;
const NOW = new Date("2026-03-10T12:00:00.000Z");

describe("list order", () => {
  it("puts unnumbered items first, newest first, then numbered ones by number; subtasks stay out", () => {
    const tasks = [
      task("n20", { sortOrder: 20, createdAt: created(1) }),
      task("older", { createdAt: created(2) }),
      task("n10", { sortOrder: 10, createdAt: created(3) }),
      task("newer", { createdAt: created(4) }),
      task("sub", { parentId: "n10", createdAt: created(5) }),
    ];
    expect(ids(listOrder(tasks, false, NOW))).toEqual(["newer", "older", "n10", "n20"]);
  });

  it.each([
    ["ranking on, no heading: by score", true, false, ["high", "low", "n10"]],
    ["ranking on with a heading: newest first", true, true, ["low", "high", "n10", "h"]],
    ["ranking off: newest first", false, false, ["low", "high", "n10"]],
  ])("%s", (_, ranking, withHeading, expected) => {
    const tasks = [
      task("high", { flag: 3, createdAt: created(1) }),
      task("low", { createdAt: created(2) }),
      task("n10", { sortOrder: 10 }),
      ...(withHeading ? [task("h", { kind: "heading", sortOrder: 20 })] : []),
    ];
    expect(ids(listOrder(tasks, ranking as boolean, NOW))).toEqual(expected);
  });

  it("keeps the given order for equal keys", () => {
    const tasks = [task("a", { sortOrder: 10 }), task("b", { sortOrder: 10 }), task("c"), task("d")];
    expect(ids(listOrder(tasks, false, NOW))).toEqual(["c", "d", "a", "b"]);
  });

  it("orders subtasks by number, then unnumbered oldest first", () => {
    const tasks = [
      task("late", { parentId: "p", createdAt: created(9) }),
      task("n20", { parentId: "p", sortOrder: 20 }),
      task("early", { parentId: "p", createdAt: created(1) }),
      task("n10", { parentId: "p", sortOrder: 10 }),
      task("other", { parentId: "q" }),
    ];
    expect(ids(subtasksInOrder(tasks, "p"))).toEqual(["n10", "n20", "early", "late"]);
  });

  it("renumbers by tens", () => {
    expect(renumber([task("a"), task("b"), task("c")])).toEqual([
      { id: "a", sortOrder: 10 },
      { id: "b", sortOrder: 20 },
      { id: "c", sortOrder: 30 },
    ]);
  });
});

describe("rows a list draws", () => {
  const parent = (status: Task["status"], caseId = "tasks") => task("p", { status, caseId });
  const sub = task("x", { parentId: "p" });
  it.each<[string, Task[], Task, boolean]>([
    ["a top-level task", [], task("x"), true],
    ["a subtask of an open parent in its case", [parent("open")], sub, true],
    ["a subtask of a deleted parent (not in the store)", [], sub, false],
    ["a subtask of a finished parent", [parent("done")], sub, false],
    ["a subtask of a snoozed parent", [parent("snoozed")], sub, false],
    ["a subtask of a parent moved to another case", [parent("open", "work")], sub, false],
  ])("%s", (_, others, row, listed) => {
    const listedIn = listedOpen([...others, row]);
    expect(listedIn(row)).toBe(listed);
    expect(listedIn({ ...row, status: "done" })).toBe(false);
  });
});

describe("sections", () => {
  const h = (id: string) => task(id, { kind: "heading" });

  it.each<[string, Task[], Array<[string | null, string[]]>]>([
    ["loose tasks, then sections (an empty one stays)", [task("a"), h("H1"), task("b"), h("H2")], [[null, ["a"]], ["H1", ["b"]], ["H2", []]]],
    ["no loose run when the list starts with a heading", [h("H1"), task("a")], [["H1", ["a"]]]],
    ["only loose tasks", [task("a"), task("b")], [[null, ["a", "b"]]]],
    ["nothing", [], []],
  ])("groups %s", (_, list, expected) => {
    const runs = groupSections(list);
    expect(runs.map((r) => [r.heading?.id ?? null, ids(r.tasks)])).toEqual(expected);
    expect(flattenSections(runs)).toEqual(list);
  });

  it.each([
    ["a loose task", "a", null],
    ["a task under a heading", "b", "H1"],
    ["a heading itself", "H2", null],
    ["an unknown id", "zz", null],
  ])("finds the section of %s", (_, id, heading) => {
    const list = [task("a"), h("H1"), task("b"), h("H2"), task("c")];
    expect(sectionOf(list, id)?.id ?? null).toBe(heading);
  });
});

describe("drop place", () => {
  const row = { top: 100, height: 100 };
  it.each([
    [129, true, "before"],
    [130, true, "into"],
    [150, true, "into"],
    [170, true, "into"],
    [171, true, "after"],
    [150, false, "before"],
    [151, false, "after"],
    [90, true, "before"],
    [250, false, "after"],
  ])("at y %i (nesting %s) is %s", (y, nesting, place) => {
    expect(dropPlace(row, y, nesting)).toBe(place);
  });

  it.each([0, -5, Number.NaN])("a row of height %s is always before", (height) => {
    expect(dropPlace({ top: 100, height }, 100, true)).toBe("before");
    expect(dropPlace({ top: 100, height }, 1000, false)).toBe("before");
  });
});

describe("placing items", () => {
  const list = ["a", "b", "c", "d"].map((id) => task(id));
  const [a, b, c, d] = list;

  it.each<[string, Task[], string | null, "before" | "after", string[]]>([
    ["before a target", [d], "b", "before", ["a", "d", "b", "c"]],
    ["after a target", [a], "c", "after", ["b", "c", "a", "d"]],
    ["a block in its order", [c, d], "a", "before", ["c", "d", "a", "b"]],
    ["at the end without a target", [a], null, "after", ["b", "c", "d", "a"]],
    ["nothing when the target is moving itself", [b, c], "c", "after", ["a", "b", "c", "d"]],
    ["nothing for an unknown target", [a], "zz", "before", ["a", "b", "c", "d"]],
    ["a new item into the list", [task("n")], "a", "after", ["a", "n", "b", "c", "d"]],
  ])("%s", (_, moving, target, place, expected) => {
    expect(ids(placeItems(list, moving, target, place))).toEqual(expected);
  });
});

describe("ranking within sections", () => {
  it("ranks each section's tasks by score while headings keep their places", () => {
    const list = [
      task("low"),
      task("high", { flag: 3 }),
      task("H", { kind: "heading" }),
      task("mid", { flag: 1 }),
      task("top", { flag: 3 }),
      task("done", { status: "done" }),
    ];
    expect(rankWithinSections(list, NOW)).toEqual([
      { id: "high", sortOrder: 10 },
      { id: "low", sortOrder: 20 },
      { id: "H", sortOrder: 30 },
      { id: "top", sortOrder: 40 },
      { id: "mid", sortOrder: 50 },
    ]);
  });
});
