// Every task operation from every surface that offers it, on the program's SQL service: which
// telemetry event it records and which toast it shows. The expected table is the product's
// telemetry table (task_completed when a task is marked done in the task list, the project panel,
// the check-in dialog, the chat or the golden shell; task_created when a task is made by hand)
// with the toasts each view shows today.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { migratedTestDatabase, type TestDatabase } from "../../../test/sqlDatabase";
import { makeTask as task } from "../../../test/tasks";
import { loadTasks, saveTasks } from "../../data/repositories/tasks";
import { initialMainState, useStore } from "../../data/store";
import { run, type Surface, type TaskOperation } from "./run";
import { OPERATIONS } from "./table";
import { fakeTelemetry } from "../../../test/fakeTelemetry";

const recorded: Array<[string, Record<string, unknown>?]> = [];
const telemetry = fakeTelemetry({
  track: async (name, props) => void recorded.push([name, props]),
  trackTaskCompleted: async () => void recorded.push(["task_completed"]),
});

const COMPLETED: [string] = ["task_completed"];
const CREATED: [string, Record<string, unknown>] = ["task_created", { source: "manual", count: 1 }];
type Expected = { events?: Array<[string, Record<string, unknown>?]>; toast?: string };

/** Operation name → surface → what it records and says. */
const TABLE: Record<string, Partial<Record<Surface, Expected>>> = {
  complete: {
    list: { events: [COMPLETED], toast: "Task completed" },
    taskSettings: { events: [COMPLETED] },
    project: { events: [COMPLETED] },
    golden: { events: [COMPLETED], toast: "Completed “Call”" },
    goldenSteps: {},
    chat: { events: [COMPLETED] },
    checkin: { events: [COMPLETED] },
    panel: {},
    planner: {},
  },
  reopen: {
    taskSettings: {},
    project: {},
    golden: { toast: "Back on the list" },
    goldenSteps: {},
    planner: {},
    review: { toast: "Back on the list" },
  },
  snoozeForCheckin: { list: {}, checkin: {} },
  snoozeToTomorrow: { golden: { toast: "Snoozed “Call” to tomorrow" } },
  snoozeWithReminder: { panel: {} },
  wake: { review: { toast: "Awake" } },
  planToday: { golden: { toast: "On your day at 10:30" } },
  restore: { golden: {} },
  add: { list: { events: [CREATED], toast: "Task added" }, golden: { events: [CREATED], toast: "Task added" }, chat: { events: [CREATED] } },
  delete: { list: {}, taskSettings: {}, project: { toast: "Step deleted" }, golden: { toast: "Deleted “Call”" }, goldenSteps: {}, chat: {} },
  dropAll: { review: { toast: "Dropped 2" } },
  keep: { list: {}, golden: { toast: "Kept" } },
  keepAll: { list: { toast: "Kept 1" }, review: { toast: "Kept 1" } },
  setMark: { list: {}, golden: {} },
  setFlag: { chat: {}, taskSettings: {} },
  toggleKeepPrivate: { list: { toast: "Hidden from the AI" } },
  toggleBriefPinned: { list: { toast: "On the brief" } },
  addStep: {
    list: { events: [CREATED], toast: "Subtask added" },
    taskSettings: { events: [CREATED] },
    project: {},
    golden: { events: [CREATED] },
  },
  rename: { list: {}, project: {}, golden: {}, goldenSteps: {} },
  move: { taskSettings: {}, golden: {} },
};

/** The open task "t" ("Call", a suggestion) and the done task "u". */
const ARGS: Record<string, () => unknown> = {
  complete: () => ({ id: "t" }),
  reopen: () => ({ id: "u" }),
  snoozeForCheckin: () => ({ id: "t", minutes: 30 }),
  snoozeToTomorrow: () => ({ id: "t" }),
  snoozeWithReminder: () => ({ id: "t" }),
  wake: () => ({ id: "t" }),
  planToday: () => ({ id: "t" }),
  restore: () => ({ tasks: [task("gone", { deletedAt: "2026-03-01T10:00:00.000Z" })] }),
  add: () => ({ task: task("new") }),
  delete: () => ({ id: "t" }),
  dropAll: () => ({ ids: ["t", "u"] }),
  keep: () => ({ id: "t" }),
  keepAll: () => ({ ids: ["t"] }),
  setMark: () => ({ id: "t", flag: 2 }),
  setFlag: () => ({ id: "t", flag: 2 }),
  toggleKeepPrivate: () => ({ id: "t" }),
  toggleBriefPinned: () => ({ id: "t" }),
  addStep: () => ({ parent: useStore.getState().tasks.find((x) => x.id === "t"), title: " Book a room " }),
  rename: () => ({ id: "t", title: "Call back" }),
  move: () => ({ id: "t", caseId: "work" }),
};

const operations = Object.values(OPERATIONS) as Array<TaskOperation<unknown, unknown>>;
const cases = operations.flatMap((operation) => Object.keys(operation.surfaces).map((surface) => [operation.name, surface, operation] as const));

let t: TestDatabase;
beforeEach(async () => {
  t = await migratedTestDatabase();
  useStore.setState(initialMainState());
  recorded.length = 0;
  vi.useFakeTimers({ now: new Date(2026, 2, 10, 10, 12), toFake: ["Date"] });
});
afterEach(async () => {
  vi.useRealTimers();
  await t.stop();
});

async function seed() {
  await saveTasks([task("t", { title: "Call", aiNew: true }), task("u", { status: "done" })]);
  useStore.getState().setTasks(await loadTasks());
}

describe("task operations × surfaces", () => {
  it("lists exactly the operations and surfaces the table expects", () => {
    const offered = Object.fromEntries(operations.map((o) => [o.name, Object.keys(o.surfaces).sort()]));
    const expected = Object.fromEntries(Object.entries(TABLE).map(([name, bySurface]) => [name, Object.keys(bySurface).sort()]));
    expect(offered).toEqual(expected);
  });

  it.each(cases)("%s from %s records and says what the table holds", async (name, surface, operation) => {
    await seed();
    expect(await run(operation, ARGS[name](), surface as Surface, telemetry)).not.toBeNull();
    const want = TABLE[name][surface as Surface]!;
    expect(recorded).toEqual(want.events ?? []);
    expect(useStore.getState().toast?.text ?? null).toBe(want.toast ?? null);
  });

  it.each(cases.filter(([name]) => "id" in (ARGS[name]() as object)))(
    "%s from %s on a task that is gone changes, records and says nothing",
    async (name, surface, operation) => {
      await seed();
      const args = { ...(ARGS[name]() as object), id: "missing" };
      const before = await loadTasks();
      expect(await run(operation, args, surface as Surface, telemetry)).toBeNull();
      expect([recorded, useStore.getState().toast, await loadTasks()]).toEqual([[], null, before]);
    },
  );
});
