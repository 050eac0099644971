// The small task actions the golden layout's views share (the ladder, the detail drawer, the
// briefing, the day block). Each changes the task in the store at once and saves it through the
// task operations; the ones a user may regret offer Undo in their toast. Saves are not guarded:
// a failing save rejects to the caller (and on to the crash log) while the store keeps the change.
import { readDue } from "../data/dueTime";
import type { Task } from "../data/records";
import { saveTasks, softDeleteTask } from "../data/repositories/tasks";
import { useStore } from "../data/store";
import { readTime, sameDay } from "../dates/days";
import { hhmm, nextHalfHour } from "../dates/times";
import { makeTask } from "../tasks/makeTask";
import { deleteTasks, makeSubtask, restoreTasks, updateTask } from "../tasks/taskOps";
import { setMark as setTaskMark } from "../taskrow/taskActions";
import { trackEvent, trackTaskCompleted } from "../telemetry/telemetry";

/** Length a task gets when it is planned and has none of its own. */
export const DEFAULT_PLANNED_MINS = 30;
export const DEFAULT_STEP_TITLE = "New step";

const toast = (text: string, undo?: () => void) => useStore.getState().showToast(text, undo);
const recordCreated = () => trackEvent("task_created", { source: "manual", count: 1 });

/** Done when it is not, open again when it is; Undo puts the old status back. */
export async function toggleDone(task: Task): Promise<void> {
  const before = task.status;
  const status = before === "done" ? "open" : "done";
  if (!(await updateTask(task.id, { status }))) return;
  if (status === "done") await trackTaskCompleted();
  toast(status === "done" ? `Completed “${task.title}”` : "Back on the list", () => void updateTask(task.id, { status: before }));
}

/** 09:00 local time on the calendar day after `now`. */
export function tomorrowMorning(now: Date): Date {
  return new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1, 9, 0);
}

/** Snoozed with a check-in tomorrow at 09:00; Undo puts the old status and check-in back. */
export async function snoozeToTomorrow(task: Task): Promise<void> {
  const { status, checkinAt } = task;
  const checkin = tomorrowMorning(new Date()).toISOString();
  if (!(await updateTask(task.id, { status: "snoozed", checkinAt: checkin }))) return;
  toast(`Snoozed “${task.title}” to tomorrow`, () => void updateTask(task.id, { status, checkinAt }));
}

/**
 * Deletes the task and its subtasks (archived ones too) together, out of the store and then
 * soft-deleted in one transaction; Undo brings every one of them back, also together.
 */
export async function deleteWithUndo(task: Task): Promise<void> {
  const removed = await deleteTasks([task.id]);
  toast(`Deleted “${task.title}”`, () => void restoreTasks(removed));
}

/** Removes a step from the store and deletes it at once; no toast, no undo. */
export async function deleteStep(step: Task): Promise<void> {
  useStore.getState().removeTask(step.id);
  await softDeleteTask(step.id);
}

/** A task from typed text in the case; none for a blank text. */
export async function addTaskFromText(text: string, caseId: string): Promise<Task | null> {
  const title = text.trim();
  if (title === "") return null;
  const task = makeTask(title, caseId);
  useStore.getState().upsertTask(task);
  await saveTasks([task]);
  await recordCreated();
  toast("Task added");
  return task;
}

/** A step (subtask) last under `parent`; no toast. */
export async function addStep(parent: Task, title: string = DEFAULT_STEP_TITLE): Promise<Task> {
  const step = makeSubtask(parent, title);
  useStore.getState().upsertTask(step);
  await saveTasks([step]);
  await recordCreated();
  return step;
}

/** Planned at the next half hour from now (its length kept, or 30 minutes); Undo puts the old plan back. */
export async function addToMyDay(task: Task): Promise<void> {
  const { plannedAt, plannedMins } = task;
  const at = nextHalfHour(new Date());
  const planned = await updateTask(task.id, (t) => ({ plannedAt: at.toISOString(), plannedMins: t.plannedMins ?? DEFAULT_PLANNED_MINS }));
  if (!planned) return;
  toast(`On your day at ${hhmm(at)}`, () => void updateTask(task.id, { plannedAt, plannedMins }));
}

/** The mark 0 to 3 (with marks following priority, the mark's urgency and importance too). */
export function setMark(task: Task, value: number): Promise<void> {
  return setTaskMark(task.id, value);
}

/** Keeps an AI suggestion. */
export async function keepSuggestion(task: Task): Promise<void> {
  if (!(await updateTask(task.id, { aiNew: false }))) return;
  toast("Kept");
}

/** The planned time, else the due time, of a task (null without a readable one). */
export function clockTimeOf(task: Pick<Task, "plannedAt" | "dueAt">): Date | null {
  return task.plannedAt ? readTime(task.plannedAt) : readDue(task.dueAt);
}

/** "HH:MM" of the planned time, else the due time; null without either. */
export function timeLabel(task: Pick<Task, "plannedAt" | "dueAt">): string | null {
  const at = clockTimeOf(task);
  return at ? hhmm(at) : null;
}

/** Whether the planned time, else the due time, falls on the local calendar day of `day`. */
export function isOnDay(task: Pick<Task, "plannedAt" | "dueAt">, day: Date): boolean {
  const at = clockTimeOf(task);
  return at !== null && sameDay(at, day);
}
