// @vitest-environment jsdom
// The Task settings dialog on the program's SQL service.
import { act, createRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { mount, typeInto as type, type Mounted } from "../../test/dom";
import { migratedTestDatabase, type TestDatabase } from "../../test/sqlDatabase";
import { makeTask as task } from "../../test/tasks";
import type { Task } from "../data/records";
import { createCase, loadCases } from "../data/repositories/cases";
import { loadTasks, saveTasks } from "../data/repositories/tasks";
import { initialMainState, useStore } from "../data/store";
import { TaskSettingsPopup } from "./TaskSettingsPopup";
import { createPageServices } from "../assembly";
import { fakeTelemetry } from "../../test/fakeTelemetry";

const recorded: string[] = [];
const telemetry = fakeTelemetry({
  track: async (name) => void recorded.push(name),
  trackTaskCompleted: async () => void recorded.push("task_completed"),
});

let t: TestDatabase;
let page: Mounted;
const closes = { animated: 0, immediate: 0 };
const savedZone = process.env.TZ;

beforeEach(async () => {
  t = await migratedTestDatabase();
  useStore.setState(initialMainState());
  recorded.length = 0;
  closes.animated = closes.immediate = 0;
  page = mount(createPageServices({ telemetry }));
});
afterEach(async () => {
  page.remove();
  process.env.TZ = savedZone;
  await t.stop();
});

async function open(id: string, ...tasks: Task[]) {
  await saveTasks(tasks);
  await createCase("Work");
  useStore.setState({ tasks: await loadTasks(), cases: await loadCases() });
  act(() =>
    page.root.render(
      <TaskSettingsPopup
        taskId={id}
        onClose={() => closes.animated++}
        onCloseImmediately={() => closes.immediate++}
        surfaceRef={() => {}}
        closeRef={createRef()}
      />,
    ),
  );
}

const q = <E extends Element>(selector: string) => page.host.querySelector<E>(selector)!;
const row = async (id: string) => (await loadTasks()).find((x) => x.id === id);
const writes = () => t.bridge.calls.filter((c) => c.cmd === "plugin:sql|execute").length;

describe("task settings", () => {
  it("stores a typed title when the field is left, and drops an empty one", async () => {
    await open("a", task("a", { title: "Call" }));
    type(q("input.vl-popup-title"), "   ");
    act(() => q<HTMLInputElement>("input.vl-popup-title").blur());
    expect(q<HTMLInputElement>("input.vl-popup-title").value).toBe("Call");
    type(q("input.vl-popup-title"), " Call Anna ");
    act(() => q<HTMLInputElement>("input.vl-popup-title").blur());
    await vi.waitFor(async () => expect((await row("a"))!.title).toBe("Call Anna"));
    type(q("textarea.vl-popup-notes"), "  ");
    act(() => q<HTMLTextAreaElement>("textarea.vl-popup-notes").blur());
    expect((await row("a"))!.notes).toBeUndefined();
  });

  it("changes only the flag, whatever marks follow", async () => {
    useStore.getState().setSettings({ marksFollowPriority: true });
    await open("a", task("a"));
    act(() => [...page.host.querySelectorAll<HTMLButtonElement>(".vl-popup-flags button")][3].click());
    await vi.waitFor(async () => expect(await row("a")).toMatchObject({ flag: 3, urgency: 45, importance: 55 }));
    expect(q(".vl-chip-on").textContent).toBe("!!!");
  });

  it.each(["Europe/Berlin", "America/Los_Angeles"])("stores a chosen due date at 09:00 local and shows the same day again (%s)", async (zone) => {
    process.env.TZ = zone;
    await open("a", task("a"));
    type(q("input.vl-popup-date"), "2026-03-29");
    act(() => q<HTMLInputElement>("input.vl-popup-date").blur());
    await vi.waitFor(async () => expect((await row("a"))!.dueAt).toBe(new Date(2026, 2, 29, 9, 0).toISOString()));
    expect(q<HTMLInputElement>("input.vl-popup-date").value).toBe("2026-03-29");
    type(q("input.vl-popup-date"), "");
    act(() => q<HTMLInputElement>("input.vl-popup-date").blur());
    await vi.waitFor(async () => expect((await row("a"))!.dueAt).toBeUndefined());
  });

  it("moves the task to another case with its subtasks", async () => {
    await open("p", task("p"), task("s", { parentId: "p" }));
    const work = useStore.getState().cases.find((c) => c.name === "Work")!;
    expect([...q<HTMLSelectElement>("select").options].map((o) => o.textContent)).toEqual(["Tasks", "Work"]);
    type(q("select"), work.id, "change");
    await vi.waitFor(async () => expect((await row("p"))!.caseId).toBe(work.id));
    expect((await row("s"))!.caseId).toBe(work.id);
  });

  it("stores a slider when it is let go by pointer or key, not while it moves", async () => {
    await open("a", task("a"));
    const [urgency, importance] = [...page.host.querySelectorAll<HTMLInputElement>('input[type="range"]')];
    const before = writes();
    type(urgency, "80", "change");
    expect(page.host.textContent).toContain("Urgency 80");
    expect(writes()).toBe(before);
    act(() => void urgency.dispatchEvent(new Event("pointerup", { bubbles: true })));
    type(importance, "20", "change");
    act(() => void importance.dispatchEvent(new KeyboardEvent("keyup", { bubbles: true, key: "ArrowLeft" })));
    await vi.waitFor(async () => expect(await row("a")).toMatchObject({ urgency: 80, importance: 20 }));
  });

  it("ticks and adds subtasks in order, and deletes the task at once with its subtasks", async () => {
    await open("p", task("p"), task("s1", { parentId: "p", sortOrder: 10, title: "One" }), task("old", { parentId: "p", status: "archived" }));
    expect([...page.host.querySelectorAll(".vl-popup-sub-title")].map((x) => x.textContent)).toEqual(["One"]);
    act(() => q<HTMLButtonElement>('[aria-label="Toggle subtask"]').click());
    await vi.waitFor(async () => expect((await row("s1"))!.status).toBe("done"));
    expect(recorded).toEqual(["task_completed"]);
    type(q("input.vl-popup-addsub"), " Two ");
    act(() => void q("input.vl-popup-addsub").dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, key: "Enter" })));
    await vi.waitFor(() => expect(page.host.querySelectorAll(".vl-popup-sub-title")).toHaveLength(2));
    expect([...page.host.querySelectorAll(".vl-popup-sub-title")].map((x) => x.textContent)).toEqual(["One", "Two"]);
    expect(q<HTMLInputElement>("input.vl-popup-addsub").value).toBe("");

    act(() => [...page.host.querySelectorAll("button")].find((b) => b.textContent === "Delete task")!.click());
    expect(closes).toEqual({ animated: 0, immediate: 1 });
    await vi.waitFor(async () => expect(await row("p")).toBeUndefined());
    expect(await loadTasks()).toEqual([]);
    const kept = await t.raw.select<{ parent_id: string }>("SELECT parent_id FROM task WHERE deleted_at IS NOT NULL AND id <> 'p'");
    expect(kept.map((x) => x.parent_id)).toEqual(["p", "p", "p"]);
    expect(page.host.querySelector(".vl-popup")).toBeNull();
  });
});
