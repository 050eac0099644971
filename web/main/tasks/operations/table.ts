// Every user operation on tasks, once: what it changes, and for each surface that offers it the
// event it records and the toast it shows. Views call `run(operation, args, surface, telemetry)`
// and keep only what is theirs (which task, which title, when to ask).
import { flagPreset } from "../../brief/ranking";
import type { Task } from "../../data/records";
import { useStore } from "../../data/store";
import { tomorrowMorning } from "../../dates/days";
import { hhmm, nextHalfHour } from "../../dates/times";
import { checkinAfter } from "../checkinTime";
import { addTask, deleteTasks, makeSubtask, moveToCase, restoreTasks, updateTask, updateTasks, type TaskPatch } from "../taskOps";
import { run, type TaskOperation } from "./run";

/** Length a task gets when it is planned and has none of its own. */
export const DEFAULT_PLANNED_MINS = 30;
/** How long a snooze from the floating panel lasts. */
export const PANEL_SNOOZE_MS = 3 * 3_600_000;

/** A task as it was and as it is after one change. */
export interface Changed {
  before: Task;
  after: Task;
}

const stored = (id: string): Task | undefined => useStore.getState().tasks.find((t) => t.id === id);

async function change(id: string, patch: TaskPatch): Promise<Changed | null> {
  const before = stored(id);
  if (!before) return null;
  const after = await updateTask(id, patch);
  return after && { before, after };
}

/** Undo of a change: the fields it touched, back as they were. */
const putBack =
  (before: Task, ...fields: ReadonlyArray<keyof Task>) =>
  () =>
    void updateTask(before.id, Object.fromEntries(fields.map((f) => [f, before[f]])) as Partial<Task>);

type ById = { id: string };
type ByIds = { ids: readonly string[] };

export const complete: TaskOperation<ById, Changed, "list" | "taskSettings" | "project" | "golden" | "goldenSteps" | "chat" | "checkin" | "panel" | "planner"> = {
  name: "complete",
  change: ({ id }) => change(id, { status: "done" }),
  surfaces: {
    list: { event: "task_completed", toast: () => ({ text: "Task completed" }) },
    taskSettings: { event: "task_completed" },
    project: { event: "task_completed" },
    golden: {
      event: "task_completed",
      toast: ({ before }) => ({ text: `Completed “${before.title}”`, undo: putBack(before, "status") }),
    },
    goldenSteps: {},
    chat: { event: "task_completed" },
    checkin: { event: "task_completed" },
    panel: {},
    planner: {},
  },
};

export const reopen: TaskOperation<ById, Changed, "taskSettings" | "project" | "golden" | "goldenSteps" | "planner" | "review"> = {
  name: "reopen",
  change: ({ id }) => change(id, { status: "open" }),
  surfaces: {
    taskSettings: {},
    project: {},
    golden: { toast: ({ before }) => ({ text: "Back on the list", undo: putBack(before, "status") }) },
    goldenSteps: {},
    planner: {},
    review: { toast: () => ({ text: "Back on the list" }) },
  },
};

/** Away for `minutes` as a check-in, one more check-in counted. */
export const snoozeForCheckin: TaskOperation<ById & { minutes: number }, Changed, "list" | "checkin"> = {
  name: "snoozeForCheckin",
  change: ({ id, minutes }) =>
    change(id, (current) => {
      const { status, checkinAt, checkinCount } = checkinAfter(current, minutes);
      return { status, checkinAt, checkinCount };
    }),
  surfaces: { list: {}, checkin: {} },
};

/** Snoozed with a check-in tomorrow at 09:00 (the check-in count stays). */
export const snoozeToTomorrow: TaskOperation<ById, Changed, "golden"> = {
  name: "snoozeToTomorrow",
  change: ({ id }) => change(id, { status: "snoozed", checkinAt: tomorrowMorning(new Date()).toISOString() }),
  surfaces: {
    golden: {
      toast: ({ before }) => ({ text: `Snoozed “${before.title}” to tomorrow`, undo: putBack(before, "status", "checkinAt") }),
    },
  },
};

/** Snoozed with a reminder in three hours. */
export const snoozeWithReminder: TaskOperation<ById, Changed, "panel"> = {
  name: "snoozeWithReminder",
  change: ({ id }) => change(id, { status: "snoozed", remindAt: new Date(Date.now() + PANEL_SNOOZE_MS).toISOString() }),
  surfaces: { panel: {} },
};

/** A snoozed task back at once: open, with no check-in or reminder (its check-in count stays). */
export const wake: TaskOperation<ById, Changed, "review"> = {
  name: "wake",
  change: ({ id }) => change(id, { status: "open", checkinAt: undefined, remindAt: undefined }),
  surfaces: { review: { toast: () => ({ text: "Awake" }) } },
};

/** Planned at the next half hour from now, its length kept (or 30 minutes). */
export const planToday: TaskOperation<ById, Changed, "golden"> = {
  name: "planToday",
  change: ({ id }) => {
    const at = nextHalfHour(new Date());
    return change(id, (t) => ({ plannedAt: at.toISOString(), plannedMins: t.plannedMins ?? DEFAULT_PLANNED_MINS }));
  },
  surfaces: {
    golden: {
      toast: ({ before, after }) => ({
        text: `On your day at ${hhmm(new Date(after.plannedAt!))}`,
        undo: putBack(before, "plannedAt", "plannedMins"),
      }),
    },
  },
};

/** Brings deleted tasks back together (what Undo of a delete does). */
export const restore: TaskOperation<{ tasks: readonly Task[] }, readonly Task[], "golden"> = {
  name: "restore",
  change: async ({ tasks }) => {
    await restoreTasks(tasks);
    return tasks;
  },
  surfaces: { golden: {} },
};

/** A task and its subtasks (any status) out of the store and soft-deleted, together. */
export const remove: TaskOperation<ById, Task[], "list" | "taskSettings" | "project" | "golden" | "goldenSteps" | "chat"> = {
  name: "delete",
  change: async ({ id }) => {
    const removed = await deleteTasks([id]);
    return removed.length > 0 ? removed : null;
  },
  surfaces: {
    list: {},
    taskSettings: {},
    project: { toast: () => ({ text: "Step deleted" }) },
    golden: {
      toast: (removed, _, telemetry) => ({
        text: `Deleted “${removed[0].title}”`,
        undo: () => void run(restore, { tasks: removed }, "golden", telemetry),
      }),
    },
    goldenSteps: {},
    chat: {},
  },
};

/** Every listed task (with its subtasks) deleted together; the toast counts the tasks listed. */
export const dropAll: TaskOperation<ByIds, Task[], "review"> = {
  name: "dropAll",
  change: ({ ids }) => deleteTasks(ids),
  surfaces: { review: { toast: (_, { ids }) => ({ text: `Dropped ${ids.length}` }) } },
};

/** An AI suggestion kept: it stops being new. */
export const keep: TaskOperation<ById, Changed, "list" | "golden"> = {
  name: "keep",
  change: ({ id }) => change(id, { aiNew: false }),
  surfaces: { list: {}, golden: { toast: () => ({ text: "Kept" }) } },
};

/** Every listed suggestion kept together; the toast counts the tasks listed. */
export const keepAll: TaskOperation<ByIds, Task[], "list" | "review"> = {
  name: "keepAll",
  change: ({ ids }) => updateTasks(ids.map((id) => ({ id, patch: { aiNew: false } }))),
  surfaces: {
    list: { toast: (_, { ids }) => ({ text: `Kept ${ids.length}` }) },
    review: { toast: (_, { ids }) => ({ text: `Kept ${ids.length}` }) },
  },
};

/** The list's mark 0 to 3, and with marks following priority the mark's urgency and importance too. */
export const setMark: TaskOperation<ById & { flag: number }, Changed, "list" | "golden"> = {
  name: "setMark",
  change: ({ id, flag }) => {
    const follow = useStore.getState().settings.marksFollowPriority;
    return change(id, follow ? { flag, ...flagPreset(flag) } : { flag });
  },
  surfaces: { list: {}, golden: {} },
};

/** The flag alone, as the chat's "flag" command and the task settings dialog set it. */
export const setFlag: TaskOperation<ById & { flag: number }, Changed, "chat" | "taskSettings"> = {
  name: "setFlag",
  change: ({ id, flag }) => change(id, { flag }),
  surfaces: { chat: {}, taskSettings: {} },
};

/** Whether the AI may see a task flipped; its subtasks that differ follow. */
export const toggleKeepPrivate: TaskOperation<ById, Changed, "list"> = {
  name: "toggleKeepPrivate",
  change: async ({ id }) => {
    const task = stored(id);
    if (!task) return null;
    const keepPrivate = !task.keepPrivate;
    const changed = await change(id, { keepPrivate });
    const subtasks = useStore.getState().tasks.filter((t) => t.parentId === id && t.keepPrivate !== keepPrivate);
    await updateTasks(subtasks.map((t) => ({ id: t.id, patch: { keepPrivate } })));
    return changed;
  },
  surfaces: { list: { toast: ({ after }) => ({ text: after.keepPrivate ? "Hidden from the AI" : "The AI can see it again" }) } },
};

/** On the brief, or off it. */
export const toggleBriefPinned: TaskOperation<ById, Changed, "list"> = {
  name: "toggleBriefPinned",
  change: ({ id }) => change(id, (task) => ({ briefPinned: !task.briefPinned })),
  surfaces: { list: { toast: ({ after }) => ({ text: after.briefPinned ? "On the brief" : "Off the brief" }) } },
};

/** A task made by hand, put into the store and saved. */
export const add: TaskOperation<{ task: Task }, Task, "list" | "golden" | "chat"> = {
  name: "add",
  change: async ({ task }) => {
    await addTask(task);
    return task;
  },
  surfaces: {
    list: { event: "task_created", toast: () => ({ text: "Task added" }) },
    golden: { event: "task_created", toast: () => ({ text: "Task added" }) },
    chat: { event: "task_created" },
  },
};

/** A new open step (subtask) last under `parent` with the trimmed title; nothing for a blank one. */
export const addStep: TaskOperation<{ parent: Task; title: string }, Task, "list" | "taskSettings" | "project" | "golden"> = {
  name: "addStep",
  change: async ({ parent, title }) => {
    const trimmed = title.trim();
    if (trimmed === "") return null;
    const step = makeSubtask(parent, trimmed);
    await addTask(step);
    return step;
  },
  surfaces: {
    list: { event: "task_created", toast: () => ({ text: "Subtask added" }) },
    taskSettings: { event: "task_created" },
    project: {},
    golden: { event: "task_created" },
  },
};

/** A new title (the caller decides whether the typed text is one). */
export const rename: TaskOperation<ById & { title: string }, Changed, "list" | "project" | "golden" | "goldenSteps"> = {
  name: "rename",
  change: ({ id, title }) => change(id, { title }),
  surfaces: { list: {}, project: {}, golden: {}, goldenSteps: {} },
};

/** To another case; a top-level task takes its subtasks along. */
export const move: TaskOperation<ById & { caseId: string }, Task, "taskSettings" | "golden"> = {
  name: "move",
  change: ({ id, caseId }) => moveToCase(id, caseId),
  surfaces: { taskSettings: {}, golden: {} },
};

/** Every operation, so that a table test can walk them all. */
export const OPERATIONS = {
  complete,
  reopen,
  snoozeForCheckin,
  snoozeToTomorrow,
  snoozeWithReminder,
  wake,
  planToday,
  restore,
  add,
  remove,
  dropAll,
  keep,
  keepAll,
  setMark,
  setFlag,
  toggleKeepPrivate,
  toggleBriefPinned,
  addStep,
  rename,
  move,
} as const;
