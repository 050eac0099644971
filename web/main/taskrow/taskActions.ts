// What the row, the task settings dialog and their menu entries do to a task: each change goes to
// the store first, then is saved; the toast follows the save, so a failing save (which rejects to
// the caller and on to the crash log) shows none.
import { flagPreset } from "../brief/ranking";
import type { Task } from "../data/records";
import { saveTask } from "../data/repositories/tasks";
import { useStore } from "../data/store";
import { checkinAfter } from "../reminders/checkinTime";
import { addTask, deleteTasks, makeSubtask, updateTask, updateTasks } from "../tasks/taskOps";
import { trackEvent, trackTaskCompleted } from "../telemetry/telemetry";

const stored = (id: string) => useStore.getState().tasks.find((t) => t.id === id);
const toast = (text: string, undo?: () => void) => useStore.getState().showToast(text, undo);

/** Stores the task done, records the completion and says so. */
export async function completeTask(id: string): Promise<void> {
  if (!(await updateTask(id, { status: "done" }))) return;
  await trackTaskCompleted();
  toast("Task completed");
}

/** Keeps an AI suggestion: it stops being new. */
export async function keepSuggestion(id: string): Promise<void> {
  await updateTask(id, { aiNew: false });
}

/** Takes a task and its subtasks out of the store and marks them deleted, together. */
export async function deleteTask(id: string): Promise<void> {
  await deleteTasks([id]);
}

/** Sends the task away for `minutes` as a check-in; the store takes the whole snoozed record. */
export async function snoozeTask(id: string, minutes: number): Promise<void> {
  const task = stored(id);
  if (!task) return;
  const snoozed = checkinAfter(task, minutes);
  useStore.getState().patchTask(id, snoozed);
  await saveTask(snoozed);
}

/** The list's mark: the flag, and with marks following priority the flag's urgency and importance too. */
export async function setMark(id: string, flag: number): Promise<void> {
  const follow = useStore.getState().settings.marksFollowPriority;
  await updateTask(id, follow ? { flag, ...flagPreset(flag) } : { flag });
}

/**
 * Flips whether the AI may see a task, and gives its subtasks the same value where they differ.
 * Says which way it went.
 */
export async function toggleKeepPrivate(id: string): Promise<void> {
  const task = stored(id);
  if (!task) return;
  const keepPrivate = !task.keepPrivate;
  await updateTask(id, { keepPrivate });
  const subtasks = useStore.getState().tasks.filter((t) => t.parentId === id && t.keepPrivate !== keepPrivate);
  await updateTasks(subtasks.map((t) => ({ id: t.id, patch: { keepPrivate } })));
  toast(keepPrivate ? "Hidden from the AI" : "The AI can see it again");
}

/** Puts a task on the brief or takes it off. */
export async function toggleBriefPinned(id: string): Promise<void> {
  const task = stored(id);
  if (!task) return;
  const briefPinned = !task.briefPinned;
  await updateTask(id, { briefPinned });
  toast(briefPinned ? "On the brief" : "Off the brief");
}

/** A new open subtask of `parent` with the typed title (nothing for a blank one), stored and recorded. */
export async function addSubtaskTitled(parent: Task, typed: string): Promise<Task | null> {
  const title = typed.trim();
  if (title === "") return null;
  const subtask = makeSubtask(parent, title);
  await addTask(subtask);
  await trackEvent("task_created", { source: "manual", count: 1 });
  return subtask;
}

/** Ticks a subtask done or back open; a tick to done counts as a completion. */
export async function toggleSubtaskDone(id: string): Promise<void> {
  const task = stored(id);
  if (!task) return;
  const status = task.status === "done" ? "open" : "done";
  if ((await updateTask(id, { status })) && status === "done") await trackTaskCompleted();
}
