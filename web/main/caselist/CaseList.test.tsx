// @vitest-environment jsdom
// The task list's view on the program's SQL service: what it shows, its window keys, the capture
// field, the menus and Rank's state.
import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { pressKey, typeInto } from "../../test/dom";
import { pageOnTestDatabase } from "../../test/pageOnDatabase";
import { makeTask as task } from "../../test/tasks";
import type { Task } from "../data/records";
import { loadCases } from "../data/repositories/cases";
import { loadTasks, saveTasks } from "../data/repositories/tasks";
import { useStore } from "../data/store";
import { CaseList } from "./CaseList";

const bed = pageOnTestDatabase();

async function show(...tasks: Task[]) {
  await saveTasks(tasks);
  useStore.setState({ tasks: await loadTasks(), cases: await loadCases() });
  act(() => bed.page.root.render(<CaseList caseId="tasks" />));
}

const $ = <E extends Element = HTMLElement>(css: string) => document.querySelector<E>(css);
const $$ = (css: string) => [...document.querySelectorAll<HTMLElement>(css)];
const titles = () => $$(".vl-row2-title, .vl-heading-title").map((e) => e.textContent);
const button = (text: string) => $$("button").find((b) => b.textContent?.trim().startsWith(text));
const stored = async () => loadTasks();

describe("task list", () => {
  it("counts every open item it draws, marks the first three top-level tasks and groups sections with their subtasks", async () => {
    await show(
      task("a", { sortOrder: 10, title: "A" }),
      task("H", { kind: "heading", title: "Errands", sortOrder: 20 }),
      task("b", { sortOrder: 30, title: "B" }),
      task("s", { parentId: "b", title: "S" }),
      task("c", { sortOrder: 40, title: "C" }),
      task("d", { sortOrder: 50, title: "D" }),
      task("done", { status: "done", sortOrder: 60 }),
      // Open subtasks the list cannot draw: of a deleted parent and of a finished one.
      task("lost", { parentId: "gone" }),
      task("under done", { parentId: "done" }),
    );
    expect($(".vl-caselist-meta")!.textContent).toMatch(/ · 6 open · your order$/);
    expect(titles()).toEqual(["A", "Errands", "B 0/1", "S", "C", "D"]);
    expect($$(".vl-circle").map((c) => c.classList.contains("vl-circle-top"))).toEqual([true, true, false, true, false]);
    expect(button("+ Add task to Errands")).toBeDefined();
    expect(button("+ Add task")).toBeDefined();
  });

  it("offers the first task of an empty list", async () => {
    await show();
    expect(button("+ Add your first task")).toBeDefined();
    act(() => button("+ Add your first task")!.click());
    await vi.waitFor(() => expect($<HTMLInputElement>("input.vl-edit-title")?.value).toBe("New task"));
  });

  it("adds a task at the top on Ctrl+N and a section at the end on Ctrl+Shift+N, each with its title editor open", async () => {
    await show(task("a", { sortOrder: 10, title: "A" }));
    pressKey(window, { key: "n", ctrlKey: true });
    await vi.waitFor(() => expect(document.activeElement).toBe($("input.vl-edit-title")));
    const editor = $<HTMLInputElement>("input.vl-edit-title")!;
    expect([editor.value, editor.selectionStart, editor.selectionEnd]).toEqual(["New task", 0, 8]);
    typeInto(editor, "Plan trip");
    pressKey(editor, "Enter");
    await vi.waitFor(() => expect(titles()).toEqual(["Plan trip", "A"]));
    pressKey(window, { key: "N", ctrlKey: true, shiftKey: true });
    await vi.waitFor(() => expect($<HTMLInputElement>("input.vl-heading-edit")?.value).toBe("New section"));
    pressKey($("input.vl-heading-edit")!, "Escape");
    await vi.waitFor(async () => expect((await stored()).map((x) => [x.title, x.sortOrder]).sort()).toEqual([["A", 20], ["New section", 30], ["Plan trip", 10]]));
    pressKey(window, { key: "n", ctrlKey: true, altKey: true });
    expect($("input.vl-edit-title")).toBeNull();
  });

  it("adds the captured task on Enter; Ctrl+Enter also keeps every pending suggestion", async () => {
    await show(task("ai", { aiNew: true, createdAt: new Date().toISOString(), title: "Suggested" }));
    const field = $<HTMLInputElement>("input.vl-capture-input")!;
    typeInto(field, " Call Anna ");
    pressKey(field, { key: "Enter", ctrlKey: true });
    expect(field.value).toBe("");
    await vi.waitFor(async () => expect((await stored()).map((x) => [x.title, x.aiNew]).sort()).toEqual([["Call Anna", false], ["Suggested", false]]));
    expect(titles()).toEqual(["Call Anna", "Suggested"]);
  });

  it("opens the task menu and the section menu on a right-click, and hides a section's tasks", async () => {
    await show(task("H", { kind: "heading", title: "Errands", sortOrder: 10 }), task("a", { sortOrder: 20, title: "A" }), task("b", { sortOrder: 30, title: "B" }));
    const rightClick = (el: Element) => act(() => void el.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, clientX: 20, clientY: 20 })));
    rightClick($('[data-task-id="a"]')!);
    const entries = () => $$(".vl-ctx [role=menuitem]").map((e) => e.textContent);
    expect($(".vl-menu-head")!.textContent).toBe("A");
    expect(entries()).toEqual([
      "Task settings…", "Add subtask", "Fill it in with AI", "Add to brief", "Keep privateAI never sees this.", "No mark", "!", "!!", "!!!",
    ]);
    act(() => $$(".vl-ctx [role=menuitem]").find((e) => e.textContent === "!!")!.click());
    await vi.waitFor(async () => expect((await stored()).find((x) => x.id === "a")!.flag).toBe(2));
    expect($(".vl-ctx")).toBeNull();

    rightClick($('[data-task-id="H"]')!);
    expect(entries()).toEqual([
      "Drag section ↑ ↓", "Move to top", "Move to bottom", "Rename section", "Add a task here", "Sort by priority", "Hide the tasks",
      "Complete everything in it", "Delete section, keep tasks", "Delete section and its tasks",
    ]);
    act(() => $$(".vl-ctx [role=menuitem]").find((e) => e.textContent === "Hide the tasks")!.click());
    expect(titles()).toEqual(["Errands"]);
    expect($('.vl-section[data-shut="1"]')).not.toBeNull();
    act(() => button("▸ 2 hidden — show them")!.click());
    expect(titles()).toEqual(["Errands", "!! A", "B"]);
  });

  it("shows Rank's state: pressed and 'ranked' until pressed again", async () => {
    await show(task("low", { sortOrder: 10, flag: 1, title: "Low" }), task("high", { sortOrder: 20, flag: 3, title: "High" }));
    act(() => button("⇅ Rank")!.click());
    await vi.waitFor(() => expect(button("⇅ Ranked")?.getAttribute("aria-pressed")).toBe("true"));
    expect(titles()).toEqual(["!!! High", "! Low"]);
    expect($(".vl-chip-meta")!.textContent).toBe("ranked");
    pressKey(window, { key: "S", ctrlKey: true, shiftKey: true });
    await vi.waitFor(() => expect($(".vl-chip-meta")!.textContent).toBe("your order"));
    expect(titles()).toEqual(["! Low", "!!! High"]);
  });
});
