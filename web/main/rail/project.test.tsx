// @vitest-environment jsdom
// The project sheet and the rail on the program's SQL service.
import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { pressKey as key, typeInto as type } from "../../test/dom";
import { pageOnTestDatabase } from "../../test/pageOnDatabase";
import { makeTask as task } from "../../test/tasks";
import type { Task } from "../data/records";
import { loadTasks, saveTasks } from "../data/repositories/tasks";
import { useStore } from "../data/store";
import { PlannerRail, railBusy } from "./PlannerRail";
import { ProjectDetail } from "./ProjectDetail";
import { dueTag, nextStepChange, projectState } from "./projectLogic";

const at = (h: number, m = 0) => new Date(2026, 2, 10, h, m).toISOString();

describe("project rules", () => {
  it.each([
    ["three steps, one done", "open", ["done", "open", "open"], "In progress"],
    ["all steps open", "open", ["open", "open"], "Open"],
    ["no steps", "open", [], "Open"],
    ["a done task", "done", ["open"], "Done"],
    ["a snoozed task with a done step", "snoozed", ["done"], "In progress"],
    ["a snoozed task without", "snoozed", [], "Open"],
  ] as const)("%s reads %s", (_, status, steps, expected) => {
    expect(projectState({ status }, steps.map((s) => ({ status: s })))).toBe(expected);
  });

  it.each([
    ["a new step, trimmed", "  call the office ", undefined, { projectData: { nextStep: "call the office" } }],
    ["the same step", "call", { nextStep: "call" }, null],
    ["nothing over nothing", "  ", undefined, null],
    ["cleared", "", { nextStep: "call" }, { projectData: undefined }],
    ["cut to 280", "x".repeat(300), undefined, { projectData: { nextStep: "x".repeat(280) } }],
  ])("next step: %s", (_, typed, current, expected) => {
    expect(nextStepChange(typed, current)).toEqual(expected);
  });

  it("shows an unreadable due text as it is stored", () => {
    expect(dueTag("someday")).toBe("Due someday");
  });

  it.each<[string, Task[], number]>([
    ["nothing planned", [], 1],
    ["two overlapping blocks", [task("a", { plannedAt: at(10), plannedMins: 60 }), task("b", { plannedAt: at(10, 30) })], 2],
    [
      "four mutually overlapping blocks",
      [9, 9.25, 9.5, 9.75].map((h, i) => task(`t${i}`, { plannedAt: at(Math.floor(h), (h % 1) * 60), plannedMins: 120 })),
      3,
    ],
    ["blocks of another day", [task("a", { plannedAt: new Date(2026, 2, 11, 10).toISOString() }), task("b", { plannedAt: new Date(2026, 2, 11, 10).toISOString() })], 1],
  ])("the rail is as busy as %s needs", (_, tasks, busy) => {
    expect(railBusy(tasks, new Date(2026, 2, 10))).toBe(busy);
  });
});

describe("project sheet", () => {
  const bed = pageOnTestDatabase();

  async function seed(...tasks: Task[]) {
    await saveTasks(tasks);
    useStore.getState().setTasks(await loadTasks());
  }
  const q = <E extends Element>(selector: string) => bed.page.host.querySelector<E>(selector)!;
  const stored = async (id: string) => (await loadTasks()).find((x) => x.id === id);

  it("shows progress over the steps and stores the next step and notes when left", async () => {
    await seed(
      task("p", { title: "Move flat", notes: "old", projectData: { nextStep: "call" }, flag: 2 }),
      task("s1", { parentId: "p", status: "done" }),
      task("s2", { parentId: "p" }),
      task("s3", { parentId: "p" }),
      task("gone", { parentId: "p", status: "archived" }),
    );
    act(() => bed.page.root.render(<ProjectDetail taskId="p" />));
    expect([...bed.page.host.querySelectorAll(".vl-tag")].map((x) => x.textContent)).toEqual(["In progress", "!!"]);
    expect(q(".vl-proj-progress").textContent).toBe("1 of 3");
    expect(q<HTMLElement>(".vl-bar-fill").style.width).toMatch(/^33\.33/);
    type(q("input.vl-next-input"), "");
    key(q("input.vl-next-input"), "Enter");
    act(() => q<HTMLInputElement>("input.vl-next-input").blur());
    type(q("textarea.vl-proj-notes"), "   ");
    act(() => q<HTMLTextAreaElement>("textarea.vl-proj-notes").blur());
    await vi.waitFor(async () => {
      const row = (await stored("p"))!;
      expect([row.projectData, row.notes]).toEqual([undefined, undefined]);
    });
  });

  it("adds, renames, ticks and deletes steps", async () => {
    await seed(task("p", { keepPrivate: true }));
    act(() => bed.page.root.render(<ProjectDetail taskId="p" />));
    expect(bed.page.host.textContent).toContain("No steps yet.");
    type(q("input.vl-proj-addstep"), " Pack ");
    key(q("input.vl-proj-addstep"), "Enter");
    await vi.waitFor(() => expect(bed.page.host.querySelector(".vl-proj-step-title")?.textContent).toBe("Pack"));
    expect((await loadTasks()).find((x) => x.parentId === "p")).toMatchObject({ title: "Pack", keepPrivate: true });
    act(() => q<HTMLButtonElement>(".vl-proj-step-title").click());
    const field = q<HTMLInputElement>("input.vl-proj-step-edit");
    expect([field.selectionStart, field.selectionEnd]).toEqual([0, 4]);
    type(field, "Pack boxes");
    key(field, "Enter");
    act(() => q<HTMLButtonElement>('[aria-label="Mark done"]').click());
    await vi.waitFor(async () => expect((await loadTasks()).find((x) => x.parentId === "p")).toMatchObject({ title: "Pack boxes", status: "done" }));
    act(() => q<HTMLButtonElement>('[aria-label="Delete step: Pack boxes"]').click());
    await vi.waitFor(() => expect(useStore.getState().toast?.text).toBe("Step deleted"));
    expect((await loadTasks()).map((x) => x.id)).toEqual(["p"]);
  });

  it("says when the task is gone", async () => {
    act(() => bed.page.root.render(<ProjectDetail taskId="nope" />));
    expect(bed.page.host.textContent).toBe("That task is gone.");
  });

  it("makes the rail inert under an open project and as busy as one lane", async () => {
    globalThis.ResizeObserver ??= class {
      observe() {}
      unobserve() {}
      disconnect() {}
    } as unknown as typeof ResizeObserver;
    document.documentElement.style.setProperty("--vl-motion-origin-morph-enabled", "0");
    const today = new Date();
    const plannedToday = (h: number) => new Date(today.getFullYear(), today.getMonth(), today.getDate(), h).toISOString();
    await seed(task("a", { plannedAt: plannedToday(10), plannedMins: 60 }), task("b", { plannedAt: plannedToday(10) }));
    act(() => bed.page.root.render(<PlannerRail caseId="tasks" projectAnchor={null} planner={() => null} />));
    const rail = q<HTMLElement>("aside.vl-rail");
    expect([rail.dataset.busy, rail.hasAttribute("inert"), rail.getAttribute("aria-label")]).toEqual(["2", false, "Planner"]);
    act(() => useStore.getState().setProjectTaskId("a"));
    expect([rail.dataset.busy, rail.hasAttribute("inert"), rail.getAttribute("aria-hidden"), rail.classList.contains("vl-rail-under-morph")]).toEqual(["1", true, "true", true]);
    expect(document.body.querySelector('[aria-label="Project"]')).not.toBeNull();
    act(() => useStore.getState().setProjectTaskId(null));
    expect(rail.dataset.busy).toBe("2");
  });
});
