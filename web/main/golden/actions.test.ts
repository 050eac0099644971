// The golden layout's task actions on the program's SQL service, with a fake clock, in a zone west
// of the date line's day change (Berlin, with its clock changes) and one east of UTC+9 (Tokyo).
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { migratedTestDatabase, type TestDatabase } from "../../test/sqlDatabase";
import { makeTask as task } from "../../test/tasks";
import type { Task } from "../data/records";
import { loadTasks, saveTasks } from "../data/repositories/tasks";
import { initialMainState, useStore } from "../data/store";
import { dueAtFromField, dueFieldValue } from "../taskrow/rowLogic";
import { addStep, addTaskFromText, addToMyDay, deleteWithUndo, setMark, snoozeToTomorrow, toggleDone } from "./actions";
import { fakeTelemetry } from "../../test/fakeTelemetry";

const recorded: string[] = [];
const telemetry = fakeTelemetry({
  track: async (name) => void recorded.push(name),
  trackTaskCompleted: async () => void recorded.push("task_completed"),
});

const savedZone = process.env.TZ;
let t: TestDatabase;
beforeEach(async () => {
  t = await migratedTestDatabase();
  useStore.setState(initialMainState());
  recorded.length = 0;
});
afterEach(async () => {
  vi.useRealTimers();
  process.env.TZ = savedZone;
  await t.stop();
});

async function seed(...tasks: Task[]) {
  await saveTasks(tasks);
  useStore.getState().setTasks(await loadTasks());
}
const inStore = (id: string) => useStore.getState().tasks.find((x) => x.id === id)!;
const row = async (id: string) => (await loadTasks()).find((x) => x.id === id);
const toast = () => useStore.getState().toast;
const undo = async () => {
  toast()!.undo!();
  await vi.waitFor(async () => expect(useStore.getState().toast).not.toBeNull());
};
/** Lets the clock stand at a local time while promises still run. */
const clockAt = (y: number, m: number, d: number, h: number, min: number) => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(y, m - 1, d, h, min));
};
const local = (iso: string | undefined) => {
  const at = new Date(iso!);
  return [at.getFullYear(), at.getMonth() + 1, at.getDate(), at.getHours(), at.getMinutes()];
};

describe.each(["Europe/Berlin", "Asia/Tokyo"])("task actions in %s", (zone) => {
  beforeEach(() => {
    process.env.TZ = zone;
  });

  it("snoozes at 23:30 to 09:00 of the next calendar day, and Undo removes the check-in again", async () => {
    await seed(task("a", { title: "Call" }));
    clockAt(2026, 3, 28, 23, 30); // Berlin's clock changes that night
    await snoozeToTomorrow(inStore("a"), telemetry);
    const snoozed = await row("a");
    expect([snoozed!.status, ...local(snoozed!.checkinAt)]).toEqual(["snoozed", 2026, 3, 29, 9, 0]);
    expect(toast()!.text).toBe("Snoozed “Call” to tomorrow");
    toast()!.undo!();
    await vi.waitFor(async () => expect((await row("a"))!.status).toBe("open"));
    expect((await row("a"))!.checkinAt).toBeUndefined();
    expect(inStore("a").checkinAt).toBeUndefined();
  });

  it.each([
    [10, 12, [2026, 3, 10, 10, 30], "10:30"],
    [10, 45, [2026, 3, 10, 11, 0], "11:00"],
    [23, 40, [2026, 3, 11, 0, 0], "00:00"],
  ])("puts a task on the day at %i:%i to the next half hour", async (h, min, planned, label) => {
    await seed(task("a"), task("b", { plannedMins: 90, plannedAt: "2026-03-01T08:00:00.000Z" }));
    clockAt(2026, 3, 10, h, min);
    await addToMyDay(inStore("a"), telemetry);
    await addToMyDay(inStore("b"), telemetry);
    const [a, b] = [await row("a"), await row("b")];
    expect([...local(a!.plannedAt), a!.plannedMins]).toEqual([...planned, 30]);
    expect([...local(b!.plannedAt), b!.plannedMins]).toEqual([...planned, 90]);
    expect(toast()!.text).toBe(`On your day at ${label}`);
    await undo();
    await vi.waitFor(async () => expect((await row("b"))!.plannedAt).toBe("2026-03-01T08:00:00.000Z"));
  });

  it("stores a picked due date at 09:00 local time and shows the same date again", () => {
    const dueAt = dueAtFromField("2025-03-10")!;
    expect(local(dueAt)).toEqual([2025, 3, 10, 9, 0]);
    expect(dueFieldValue(dueAt)).toBe("2025-03-10");
  });
});

describe("task actions", () => {
  it("completes a snoozed and an archived task and puts each status back with Undo", async () => {
    await seed(task("s", { title: "S", status: "snoozed", checkinAt: "2026-03-02T08:00:00.000Z" }), task("r", { status: "archived" }));
    for (const [id, before] of [["s", "snoozed"], ["r", "archived"]]) {
      await toggleDone(inStore(id), telemetry);
      expect([(await row(id))!.status, inStore(id).status]).toEqual(["done", "done"]);
      toast()!.undo!();
      await vi.waitFor(async () => expect((await row(id))!.status).toBe(before));
    }
    expect((await row("s"))!.checkinAt).toBe("2026-03-02T08:00:00.000Z");
    expect(recorded).toEqual(["task_completed", "task_completed"]);
    await toggleDone(inStore("s"), telemetry);
    expect(toast()!.text).toBe("Completed “S”");
    await toggleDone(inStore("s"), telemetry);
    expect(toast()!.text).toBe("Back on the list");
  });

  it("deletes a task with three subtasks, one archived: four soft-deleted, four restored by Undo", async () => {
    await seed(
      task("p", { title: "Parent" }),
      task("s1", { parentId: "p" }),
      task("s2", { parentId: "p", status: "archived" }),
      task("s3", { parentId: "p", status: "done" }),
      task("grand", { parentId: "s1" }),
      task("other"),
    );
    await deleteWithUndo(inStore("p"), telemetry);
    const deleted = await t.raw.select<{ id: string }>("SELECT id FROM task WHERE deleted_at IS NOT NULL ORDER BY id");
    expect(deleted.map((r) => r.id)).toEqual(["p", "s1", "s2", "s3"]);
    expect(useStore.getState().tasks.map((x) => x.id).sort()).toEqual(["grand", "other"]);
    expect(toast()!.text).toBe("Deleted “Parent”");
    toast()!.undo!();
    await vi.waitFor(async () => expect((await loadTasks()).length).toBe(6));
    expect(useStore.getState().tasks.map((x) => [x.id, x.status]).sort()).toEqual([
      ["grand", "open"], ["other", "open"], ["p", "open"], ["s1", "open"], ["s2", "archived"], ["s3", "done"],
    ]);
  });

  it.each([
    [true, 3, [3, 90, 90]],
    [true, 2, [2, 75, 75]],
    [true, 1, [1, 60, 60]],
    [true, 0, [0, 45, 55]],
    [false, 3, [3, 20, 30]],
  ])("sets the mark with marks following priority %s: %i", async (follow, mark, expected) => {
    await seed(task("a", { flag: 2, urgency: 20, importance: 30 }));
    useStore.getState().setSettings({ marksFollowPriority: follow });
    await setMark(inStore("a"), mark, telemetry);
    const a = await row("a");
    expect([a!.flag, a!.urgency, a!.importance]).toEqual(expected);
  });

  it("adds a task from text (nothing for blanks) and a step under a task, both recorded", async () => {
    await seed(task("p", { caseId: "work", keepPrivate: true }));
    expect(await addTaskFromText("   ", "work", telemetry)).toBeNull();
    const made = await addTaskFromText("  Buy milk ", "work", telemetry);
    expect([made!.title, made!.caseId, toast()!.text]).toEqual(["Buy milk", "work", "Task added"]);
    useStore.getState().clearToast();
    const step = await addStep(inStore("p"), telemetry);
    expect([step.title, step.parentId, step.caseId, step.keepPrivate, toast()]).toEqual(["New step", "p", "work", true, null]);
    expect((await loadTasks()).map((x) => x.title).sort()).toEqual(["Buy milk", "New step", "Task p"]);
    expect(recorded).toEqual(["task_created", "task_created"]);
  });
});
