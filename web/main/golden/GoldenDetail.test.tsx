// @vitest-environment jsdom
// The detail drawer's content on the program's SQL service: the name and note rules, steps, the
// facts and the foot.
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { mount, typeInto, type Mounted } from "../../test/dom";
import { migratedTestDatabase, type TestDatabase } from "../../test/sqlDatabase";
import { makeTask as task } from "../../test/tasks";
import type { Task } from "../data/records";
import { loadCases } from "../data/repositories/cases";
import { loadTasks, saveTasks } from "../data/repositories/tasks";
import { initialMainState, useStore } from "../data/store";
import { GoldenDetail } from "./GoldenDetail";

let t: TestDatabase;
let page: Mounted;
const closeNow = vi.fn();
beforeEach(async () => {
  t = await migratedTestDatabase();
  useStore.setState(initialMainState());
  page = mount();
  closeNow.mockReset();
});
afterEach(async () => {
  vi.useRealTimers();
  page.remove();
  await t.stop();
});

async function show(id: string, ...tasks: Task[]) {
  await saveTasks(tasks);
  useStore.setState({ tasks: await loadTasks(), cases: await loadCases() });
  act(() => page.root.render(<GoldenDetail taskId={id} close={() => {}} closeImmediately={closeNow} />));
}

const $ = <E extends HTMLElement = HTMLElement>(css: string) => document.querySelector<E>(css)!;
const field = (label: string) => $<HTMLTextAreaElement>(`[aria-label="${label}"]`);
const pill = (group: string, text: string) =>
  [...document.querySelectorAll<HTMLButtonElement>(`[aria-label="${group}"] .g-pill`)].find((b) => b.textContent === text)!;
const pressed = (group: string) =>
  [...document.querySelectorAll<HTMLButtonElement>(`[aria-label="${group}"] .g-pill[aria-pressed="true"]`)].map((b) => b.textContent);
const stored = async (id: string) => (await loadTasks()).find((x) => x.id === id);
const leave = (element: HTMLElement) => act(() => element.blur());
const click = (element: HTMLElement) => act(() => element.click());

describe("golden detail", () => {
  it("keeps the title for a blank name and removes the note for a blank note; untouched fields write nothing", async () => {
    await show("a", task("a", { title: "Call", notes: "Ask for Jo" }));
    leave(field("Note"));
    expect((await stored("a"))!.updatedAt).toBe("2026-03-01T09:00:00.000Z");
    typeInto(field("Name"), "   ");
    leave(field("Name"));
    expect(field("Name").value).toBe("Call");
    typeInto(field("Note"), "   ");
    leave(field("Note"));
    await vi.waitFor(async () => expect((await stored("a"))!.notes).toBeUndefined());
    expect((await stored("a"))!.title).toBe("Call");
    typeInto(field("Name"), "  Call the bank ");
    leave(field("Name"));
    await vi.waitFor(async () => expect((await stored("a"))!.title).toBe("Call the bank"));
  });

  it("cuts a typed title to the record's limit before it reaches the store", async () => {
    await show("a", task("a"));
    typeInto(field("Name"), "x".repeat(600));
    leave(field("Name"));
    expect(useStore.getState().tasks[0].title).toHaveLength(500);
  });

  it("shows 13 pressed for a task planned at 13:20 yesterday, and 13 moves it to 13:00 today", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(2026, 2, 10, 8, 0));
    await show("a", task("a", { plannedAt: new Date(2026, 2, 9, 13, 20).toISOString(), plannedMins: 45 }));
    expect(pressed("When today")).toEqual(["13"]);
    click(pill("When today", "13"));
    await vi.waitFor(async () => expect((await stored("a"))!.plannedAt).toBe(new Date(2026, 2, 10, 13, 0).toISOString()));
    expect((await stored("a"))!.plannedMins).toBe(45);
    click(pill("When today", "None"));
    await vi.waitFor(async () => expect((await stored("a"))!.plannedAt).toBeUndefined());
    expect([(await stored("a"))!.plannedMins, pressed("When today")]).toEqual([undefined, ["None"]]);
  });

  it("sets the mark, the due date, the case, and lists, ticks, renames, adds and deletes steps", async () => {
    await saveTasks([task("s2", { parentId: "p", title: "Second", sortOrder: 20 }), task("sx", { parentId: "p", status: "archived" })]);
    await show("p", task("p", { title: "Parent" }), task("s1", { parentId: "p", title: "First", sortOrder: 10, status: "done" }));
    useStore.setState({ cases: [{ id: "tasks", name: "Tasks", position: 0, updatedAt: "", keepPrivate: false }, { id: "home", name: "Home", position: 1, updatedAt: "", keepPrivate: false }] });
    expect([...document.querySelectorAll<HTMLInputElement>(".g-step-title")].map((s) => s.value)).toEqual(["First", "Second"]);
    expect($(".g-steps-count").textContent).toBe(" 1 / 2");
    click(pill("Mark", "!!"));
    typeInto($<HTMLInputElement>(".g-date-input"), "2025-03-10");
    leave($<HTMLInputElement>(".g-date-input"));
    click(pill("Case", "Home"));
    click($('[aria-label="Complete Second"]'));
    typeInto(document.querySelectorAll<HTMLInputElement>(".g-step-title")[0], "First step");
    leave(document.querySelectorAll<HTMLInputElement>(".g-step-title")[0]);
    click($('[aria-label="Delete First step"]'));
    click([...document.querySelectorAll<HTMLButtonElement>("button")].find((b) => b.textContent === "+ Add a step")!);
    await vi.waitFor(async () => expect((await loadTasks()).some((x) => x.title === "New step")).toBe(true));
    await vi.waitFor(async () => expect((await stored("s1"))).toBeUndefined());
    const p = (await stored("p"))!;
    const due = new Date(p.dueAt!);
    expect([p.flag, p.caseId, due.getDate(), due.getHours(), (await stored("s2"))!.status]).toEqual([2, "home", 10, 9, "done"]);
    expect(pressed("Mark")).toEqual(["!!"]);
    expect($(".g-detail-case").textContent).toBe("Home");
  });

  it("closes at once before deleting, and shows nothing once the task is gone", async () => {
    await show("a", task("a", { title: "Gone soon" }));
    click([...document.querySelectorAll<HTMLButtonElement>(".g-detail-foot button")].find((b) => b.textContent === "Delete")!);
    expect(closeNow).toHaveBeenCalledTimes(1);
    await vi.waitFor(() => expect(useStore.getState().toast?.text).toBe("Deleted “Gone soon”"));
    expect(document.querySelector('[aria-label="Task"]')!.childElementCount).toBe(0);
  });
});
