import { describe, expect, it } from "vitest";
import { makeTask as task } from "../../test/tasks";
import { listShortcut, modifierLabel, nestingAllowed, newSectionOrder, rankNumbers, sectionMoveKey, subtasksByParent } from "./listLogic";

describe("derived per tasks change", () => {
  it("numbers the non-heading items of the list in order", () => {
    const list = [task("a"), task("H", { kind: "heading" }), task("b"), task("c")];
    expect([...rankNumbers(list)]).toEqual([["a", 1], ["b", 2], ["c", 3]]);
  });

  it("groups subtasks once: open ones in order, done of total over the non-archived ones", () => {
    const tasks = [
      task("p"),
      task("late", { parentId: "p", createdAt: "2026-03-02T00:00:00.000Z" }),
      task("n10", { parentId: "p", sortOrder: 10 }),
      task("done", { parentId: "p", status: "done" }),
      task("snoozed", { parentId: "p", status: "snoozed" }),
      task("archived", { parentId: "p", status: "archived" }),
      task("q1", { parentId: "q", status: "done" }),
    ];
    const { open, counts } = subtasksByParent(tasks);
    expect(open.get("p")!.map((x) => x.id)).toEqual(["n10", "late"]);
    expect(open.has("q")).toBe(false);
    expect(counts.get("p")).toEqual({ done: 1, total: 4 });
    expect(counts.get("q")).toEqual({ done: 1, total: 1 });
    expect(counts.has("x")).toBe(false);
  });

  it.each([
    [[], 10],
    [[task("a"), task("b")], 10],
    [[task("a", { sortOrder: 70 }), task("b", { sortOrder: 30 })], 80],
  ])("puts a new section after the largest number", (list, expected) => {
    expect(newSectionOrder(list)).toBe(expected);
  });

  it.each([
    ["two tasks", task("a"), task("b"), false, true],
    ["the same task", task("a"), task("a"), false, false],
    ["a heading dragged", task("a", { kind: "heading" }), task("b"), false, false],
    ["onto a heading", task("a"), task("b", { kind: "heading" }), false, false],
    ["onto a subtask", task("a"), task("b", { parentId: "p" }), false, false],
    ["a task with open subtasks", task("a"), task("b"), true, false],
  ])("nesting %s: %s", (_, dragged, target, busy, allowed) => {
    expect(nestingAllowed(dragged, target, busy)).toBe(allowed);
  });
});

describe("keys and texts", () => {
  const key = (k: string, mods: Partial<{ ctrlKey: boolean; altKey: boolean; shiftKey: boolean }> = {}) => ({
    key: k,
    ctrlKey: true,
    altKey: false,
    shiftKey: false,
    ...mods,
  });

  it.each([
    [key("n"), false, "new-task"],
    [key("N", { shiftKey: true }), false, "new-section"],
    [key("S", { shiftKey: true }), false, "rank"],
    [key("s"), false, null],
    [key("Enter"), false, "keep-all"],
    [key("Enter"), true, "keep-all"],
    [key("n"), true, null],
    [key("n", { altKey: true }), false, null],
    [key("n", { ctrlKey: false }), false, null],
  ])("window key %o (typing %s) is %s", (event, typing, action) => {
    expect(listShortcut(event, typing)).toBe(action);
  });

  it.each([
    ["ArrowUp", "up"],
    ["ArrowDown", "down"],
    ["Home", "top"],
    ["End", "bottom"],
    ["Enter", "drop"],
    [" ", "drop"],
    ["Escape", "cancel"],
    ["a", null],
  ])("section move key %j is %s", (k, action) => {
    expect(sectionMoveKey(k)).toBe(action);
  });

  it.each([
    ["MacIntel", "⌘"],
    ["iPhone", "⌘"],
    ["Linux x86_64", "Ctrl"],
    ["Win32", "Ctrl"],
  ])("modifier on %s is %s", (platform, label) => {
    expect(modifierLabel(platform)).toBe(label);
  });
});
