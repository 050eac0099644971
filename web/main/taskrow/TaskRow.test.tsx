// @vitest-environment jsdom
// Task rows on the program's SQL service: inline editing and its commit rules, completion, the
// suggestion's drain line (with fake timers), marks and selection.
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { pressKey, typeInto } from "../../test/dom";
import { pageOnTestDatabase } from "../../test/pageOnDatabase";
import { makeTask as task } from "../../test/tasks";
import type { Task } from "../data/records";
import { loadTasks, saveTasks } from "../data/repositories/tasks";
import { useStore } from "../data/store";
import { SAVE_FAILED } from "../tasks/taskOps";
import { TaskRow, type TaskRowProps } from "./TaskRow";

const bed = pageOnTestDatabase();

afterEach(() => {
  vi.useRealTimers();
  Reflect.deleteProperty(window, "matchMedia");
});

/** Stores the task and draws its row from the store, as a list does. */
async function showRow(record: Task, props: Partial<TaskRowProps> = {}) {
  await saveTasks([record]);
  useStore.getState().setTasks(await loadTasks());
  function Row() {
    const current = useStore((s) => s.tasks.find((x) => x.id === record.id));
    return current ? <TaskRow task={current} {...props} /> : null;
  }
  act(() => bed.page.root.render(<Row />));
}

const writes = () => bed.db.bridge.calls.filter((c) => c.cmd === "plugin:sql|execute").length;
const stored = async () => (await loadTasks())[0];
const q = <E extends Element>(selector: string) => bed.page.host.querySelector<E>(selector);
/** Waits for the saves a commit started (they run on the SQL service's own thread). */
const saved = async (count: number) => vi.waitFor(() => expect(writes()).toBeGreaterThanOrEqual(count));

const type = typeInto;
const key = pressKey;

describe("editing", () => {
  it("commits a changed title on Enter and on leaving the field, never a blank or unchanged one", async () => {
    await showRow(task("a", { title: "Call" }));
    const before = writes();
    for (const [typed, how] of [["   ", "blur"], ["Call", "Enter"], ["Changed", "Escape"]] as const) {
      act(() => q<HTMLButtonElement>(".vl-row2-title")!.click());
      const input = q<HTMLInputElement>("input.vl-edit-title")!;
      expect(document.activeElement).toBe(input);
      type(input, typed);
      if (how === "blur") act(() => input.blur());
      else key(input, { key: how });
      expect(q("input.vl-edit-title")).toBeNull();
    }
    expect(writes()).toBe(before);
    act(() => q<HTMLButtonElement>(".vl-row2-title")!.click());
    type(q<HTMLInputElement>("input.vl-edit-title")!, "  Call Anna  ");
    key(q("input.vl-edit-title")!, { key: "Enter" });
    await saved(before + 1);
    expect((await stored()).title).toBe("Call Anna");
    expect(q(".vl-row2-title")!.textContent).toBe("Call Anna");
  });

  it("cuts a pasted title at its limit before an emoji, and shows it as stored", async () => {
    await showRow(task("a", { title: "Call" }));
    const before = writes();
    act(() => q<HTMLButtonElement>(".vl-row2-title")!.click());
    type(q<HTMLInputElement>("input.vl-edit-title")!, `${"a".repeat(499)}😀`);
    key(q("input.vl-edit-title")!, { key: "Enter" });
    await saved(before + 1);
    expect((await stored()).title).toBe("a".repeat(499));
    expect(q(".vl-row2-title")!.textContent).toBe("a".repeat(499));
  });

  it("shows a failed save as not saved: a toast, the stored title, and the typed text back in the field", async () => {
    await showRow(task("a", { title: "Call" }));
    await bed.db.handle.execute("CREATE TRIGGER no_writes BEFORE INSERT ON task BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
    vi.spyOn(console, "error").mockImplementation(() => {});
    act(() => q<HTMLButtonElement>(".vl-row2-title")!.click());
    type(q<HTMLInputElement>("input.vl-edit-title")!, "Call Anna");
    key(q("input.vl-edit-title")!, { key: "Enter" });
    await vi.waitFor(() => expect(useStore.getState().toast?.text).toBe(SAVE_FAILED));
    expect(useStore.getState().tasks[0].title).toBe("Call");
    expect((await stored()).title).toBe("Call");
    await vi.waitFor(() => expect(q<HTMLInputElement>("input.vl-edit-title")?.value).toBe("Call Anna"));

    await bed.db.handle.execute("DROP TRIGGER no_writes");
    key(q("input.vl-edit-title")!, { key: "Enter" });
    await vi.waitFor(async () => expect((await stored()).title).toBe("Call Anna"));
    expect(q(".vl-row2-title")!.textContent).toBe("Call Anna");
  });

  it("adds lines to the notes on Enter and commits them on Ctrl+Enter; F2 opens at the end and gives the focus back", async () => {
    await showRow(task("a"));
    expect(q(".vl-row2-notes")!.textContent).toBe("Add a note…");
    const line = q<HTMLButtonElement>(".vl-row2-notes")!;
    line.focus();
    key(line, { key: "F2" });
    const area = q<HTMLTextAreaElement>("textarea.vl-edit-notes")!;
    type(area, "first\nsecond");
    const before = writes();
    key(area, { key: "Enter" });
    expect(q("textarea.vl-edit-notes")).not.toBeNull();
    key(area, { key: "Enter", ctrlKey: true });
    expect(q("textarea.vl-edit-notes")).toBeNull();
    await saved(before + 1);
    expect((await stored()).notes).toBe("first\nsecond");
    expect(document.activeElement).toBe(q(".vl-row2-notes"));
  });

  it("opens the title editor with everything selected when auto-edit turns on", async () => {
    await showRow(task("a", { title: "New task" }), { autoEdit: true });
    const input = q<HTMLInputElement>("input.vl-edit-title")!;
    expect([input.selectionStart, input.selectionEnd]).toEqual([0, 8]);
  });
});

describe("row", () => {
  it.each([
    ["after 700 ms", false],
    ["at once under reduced motion", true],
  ])("completes %s", async (_, reduced) => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    window.matchMedia = ((query: string) => ({ matches: reduced && query.includes("reduce") })) as unknown as typeof matchMedia;
    await showRow(task("a"));
    const before = writes();
    act(() => q<HTMLButtonElement>(".vl-circle")!.click());
    expect(q(".vl-row2")!.classList).toContain("vl-row2-completing");
    expect(q<HTMLButtonElement>(".vl-circle")!.disabled).toBe(true);
    if (!reduced) {
      act(() => vi.advanceTimersByTime(699));
      expect(writes()).toBe(before);
      act(() => vi.advanceTimersByTime(1));
    }
    await saved(before + 1);
    await vi.waitFor(() => expect(useStore.getState().toast?.text).toBe("Task completed"));
    expect((await stored()).status).toBe("done");
  });

  it("draws the drain line of a suggestion made 10 s ago over the 20 s it has left; it stays a suggestion", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] });
    await showRow(task("a", { aiNew: true, createdAt: new Date(Date.now() - 10_000).toISOString() }));
    const drain = q<HTMLElement>(".vl-drain")!;
    expect([drain.style.animationDuration, drain.style.animationDelay]).toEqual(["30000ms", "-10000ms"]);
    expect(vi.getTimerCount()).toBe(0); // the line runs in CSS: a list of thousands holds no timers
    const before = writes();
    act(() => vi.advanceTimersByTime(60_000));
    await new Promise((done) => setImmediate(done));
    expect(writes()).toBe(before);
    expect([useStore.getState().tasks[0].aiNew, (await stored()).aiNew]).toEqual([true, true]);
  });

  it("shows a suggestion made 40 s ago without a drain line, still a suggestion", async () => {
    await showRow(task("a", { aiNew: true, createdAt: new Date(Date.now() - 40_000).toISOString() }));
    expect(q(".vl-drain")).toBeNull();
    expect(q(".vl-row2")!.classList).toContain("vl-row2-ainew");
    expect((await stored()).aiNew).toBe(true);
  });

  it("discards a suggestion before it drains", async () => {
    await showRow(task("a", { aiNew: true, createdAt: new Date().toISOString() }));
    act(() => q<HTMLButtonElement>('[aria-label="Discard task"]')!.click());
    await vi.waitFor(async () => expect(await loadTasks()).toEqual([]));
    expect(useStore.getState().tasks).toEqual([]);
  });

  it("shows the score's marks when marks follow priority, and toggles the selection on a click", async () => {
    useStore.getState().setSettings({ marksFollowPriority: true });
    await showRow(task("a", { flag: 0, urgency: 90, importance: 90 }), { childCounts: { done: 1, total: 3 } });
    expect(q(".vl-row2-title")!.textContent).toBe("!!! Task a 1/3");
    act(() => q<HTMLElement>(".vl-row2")!.click());
    expect([useStore.getState().selectedTaskId, q(".vl-row2")!.classList.contains("vl-row2-selected")]).toEqual(["a", true]);
    act(() => q<HTMLElement>(".vl-row2")!.click());
    expect(useStore.getState().selectedTaskId).toBeNull();
  });
});
