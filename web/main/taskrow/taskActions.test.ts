// The row's and dialog's task changes on the program's SQL service.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { migratedTestDatabase, type TestDatabase } from "../../test/sqlDatabase";
import { makeTask as task } from "../../test/tasks";
import type { Task } from "../data/records";
import { loadTasks, saveTasks } from "../data/repositories/tasks";
import { initialMainState, useStore } from "../data/store";
import { minutesUntil, minutesUntilTomorrowNine } from "../tasks/checkinTime";
import { fakeTelemetry } from "../../test/fakeTelemetry";
import {
  addSubtaskTitled,
  completeTask,
  deleteTask,
  setMark,
  snoozeTask,
  toggleBriefPinned,
  toggleKeepPrivate,
} from "./taskActions";

const recorded: string[] = [];
const telemetry = fakeTelemetry({
  track: async (name) => void recorded.push(name),
  trackTaskCompleted: async () => void recorded.push("task_completed"),
});

let t: TestDatabase;
beforeEach(async () => {
  t = await migratedTestDatabase();
  useStore.setState(initialMainState());
  recorded.length = 0;
});
afterEach(async () => {
  vi.useRealTimers();
  await t.stop();
});

async function seed(...tasks: Task[]) {
  await saveTasks(tasks);
  useStore.getState().setTasks(await loadTasks());
}
const row = async (id: string) => (await loadTasks()).find((x) => x.id === id);
const toastText = () => useStore.getState().toast?.text;

describe("task actions", () => {
  it("makes a task and its subtasks private, and public again, both ways", async () => {
    await seed(task("p"), task("s1", { parentId: "p" }), task("s2", { parentId: "p", keepPrivate: true }), task("other"));
    await toggleKeepPrivate("p", telemetry);
    expect((await loadTasks()).map((x) => [x.id, x.keepPrivate]).sort()).toEqual([["other", false], ["p", true], ["s1", true], ["s2", true]]);
    expect(toastText()).toBe("Hidden from the AI");
    const s2Written = (await row("s2"))!.updatedAt;
    expect(s2Written).toBe("2026-03-01T09:00:00.000Z"); // already private: not rewritten
    await toggleKeepPrivate("p", telemetry);
    expect((await loadTasks()).map((x) => [x.id, x.keepPrivate]).sort()).toEqual([["other", false], ["p", false], ["s1", false], ["s2", false]]);
    expect(toastText()).toBe("The AI can see it again");
  });

  it("pins to the brief and unpins", async () => {
    await seed(task("a"));
    await toggleBriefPinned("a", telemetry);
    expect([(await row("a"))!.briefPinned, toastText()]).toEqual([true, "On the brief"]);
    await toggleBriefPinned("a", telemetry);
    expect([(await row("a"))!.briefPinned, toastText()]).toEqual([false, "Off the brief"]);
  });

  it("completes a task, recording it after the save", async () => {
    await seed(task("a"));
    await completeTask("a", telemetry);
    expect([(await row("a"))!.status, toastText(), recorded]).toEqual(["done", "Task completed", ["task_completed"]]);
  });

  it("deletes a task with its subtasks, which stay stored with their parent", async () => {
    await seed(task("p"), task("s", { parentId: "p" }), task("done", { parentId: "p", status: "done" }), task("other"));
    await deleteTask("p", telemetry);
    const rows = await t.raw.select<{ id: string; parent_id: string | null; gone: number }>(
      "SELECT id, parent_id, deleted_at IS NOT NULL AS gone FROM task ORDER BY id",
    );
    expect(rows).toEqual([
      { id: "done", parent_id: "p", gone: 1 },
      { id: "other", parent_id: null, gone: 0 },
      { id: "p", parent_id: null, gone: 1 },
      { id: "s", parent_id: "p", gone: 1 },
    ]);
    expect(useStore.getState().tasks.map((x) => x.id)).toEqual(["other"]);
  });

  it.each([
    ["sets only the flag", false, { flag: 3, urgency: 45, importance: 55 }],
    ["sets the flag's urgency and importance when marks follow priority", true, { flag: 3, urgency: 90, importance: 90 }],
  ])("%s", async (_, follow, expected) => {
    useStore.getState().setSettings({ marksFollowPriority: follow });
    await seed(task("a"));
    await setMark("a", 3, telemetry);
    expect(await row("a")).toMatchObject(expected);
  });

  it("snoozes tomorrow 9:00 from 23:30 for 570 minutes, one more check-in each time", async () => {
    vi.useFakeTimers({ now: new Date(2026, 2, 10, 23, 30), toFake: ["Date"] });
    await seed(task("a", { checkinCount: 1 }));
    const minutes = minutesUntilTomorrowNine(new Date());
    expect(minutes).toBe(570);
    await snoozeTask("a", minutes, telemetry);
    const snoozed = (await row("a"))!;
    expect(snoozed).toMatchObject({ status: "snoozed", checkinCount: 2, checkinAt: new Date(2026, 2, 11, 9, 0).toISOString() });
    expect(useStore.getState().tasks[0]).toEqual(snoozed);
    await snoozeTask("a", minutesUntil(new Date(2026, 2, 10, 12, 0), new Date()), telemetry);
    expect(await row("a")).toMatchObject({ checkinCount: 3, checkinAt: new Date(2026, 2, 10, 23, 31).toISOString() });
  });

  it("adds a subtask from the dialog's field with the parent's case and privacy; a blank one adds nothing", async () => {
    await seed(task("p", { caseId: "work", keepPrivate: true }));
    expect(await addSubtaskTitled(useStore.getState().tasks[0], "   ", telemetry)).toBeNull();
    const sub = await addSubtaskTitled(useStore.getState().tasks[0], "  Book room ", telemetry);
    expect(await row(sub!.id)).toMatchObject({ title: "Book room", parentId: "p", caseId: "work", keepPrivate: true, status: "open" });
    expect(recorded).toEqual(["task_created"]);
  });
});
