// Snoozed tasks coming back: at their check-in time into the check-in dialog, at their reminder
// time with a desktop notification. One loop per main page: at once, every minute, and whenever
// the window gains focus.
import { isPermissionGranted, requestPermission, sendNotification } from "../../platform/notification";
import type { Task } from "../data/records";
import { dueCheckins, dueReminders } from "../data/repositories/tasks";
import { useStore } from "../data/store";
import { updateTask } from "../tasks/taskOps";

export const REMINDER_PERIOD_MS = 60_000;
export const NOTIFICATION_TITLE = "Yoxel";

/** "<title> is back." for one task, "<n> tasks are back." for several. */
export function backText(tasks: readonly Pick<Task, "title">[]): string {
  return tasks.length === 1 ? `${tasks[0].title} is back.` : `${tasks.length} tasks are back.`;
}

/**
 * Opens each task again, without its reminder when `clearReminder`, through `updateTask` (the
 * store first, then the save), one after another. A due task the store does not hold yet joins it
 * first. Answers the reopened tasks; rejects with a save's error (those before it stay reopened).
 */
export async function reopenTasks(tasks: readonly Task[], clearReminder: boolean): Promise<Task[]> {
  const reopened: Task[] = [];
  for (const task of tasks) {
    const store = useStore.getState();
    if (!store.tasks.some((t) => t.id === task.id)) store.upsertTask(task);
    const changes: Partial<Task> = clearReminder ? { status: "open", remindAt: undefined } : { status: "open" };
    const copy = await updateTask(task.id, changes);
    if (copy) reopened.push(copy);
  }
  return reopened;
}

/** The page's reminders, among its services: the notification permission, asked once, and the loop. */
export interface Reminders {
  /** Whether notifications may be shown; asked once for the page's life, any failure answers false. */
  ensurePermission(): Promise<boolean>;
  /** One notification for the tasks that came back; nothing without permission or tasks. */
  notifyBack(tasks: readonly Task[]): Promise<void>;
  /**
   * Starts the loop (stopping an earlier one); `onCheckins` receives the tasks whose check-in came.
   * Runs never overlap: a run asked for while one is going does nothing. Returns the stop function.
   */
  start(onCheckins: (tasks: Task[]) => void): () => void;
}

declare module "../services/pageServices" {
  interface PageServices {
    reminders: Reminders;
  }
}

export function createReminders(): Reminders {
  let permission: Promise<boolean> | null = null;
  let stopCurrent: (() => void) | null = null;

  const ensurePermission = (): Promise<boolean> => {
    permission ??= (async () => {
      try {
        if (await isPermissionGranted()) return true;
        return (await requestPermission()) === "granted";
      } catch {
        return false;
      }
    })();
    return permission;
  };

  const notifyBack = async (tasks: readonly Task[]): Promise<void> => {
    if (tasks.length === 0) return;
    if (!(await ensurePermission())) return;
    try {
      await sendNotification({ title: NOTIFICATION_TITLE, body: backText(tasks) });
    } catch (error) {
      console.error("reminders: could not notify", error);
    }
  };

  const start = (onCheckins: (tasks: Task[]) => void): (() => void) => {
    stopCurrent?.();
    let busy = false;
    const run = async () => {
      if (busy) return;
      busy = true;
      try {
        const checkins = await dueCheckins();
        if (checkins.length > 0) onCheckins(await reopenTasks(checkins, false));
        const reminders = await dueReminders();
        if (reminders.length > 0) await notifyBack(await reopenTasks(reminders, true));
      } catch (error) {
        console.error("reminders: run failed", error);
      } finally {
        busy = false;
      }
    };
    const onFocus = () => void run();
    void run();
    const interval = setInterval(() => void run(), REMINDER_PERIOD_MS);
    globalThis.addEventListener("focus", onFocus);
    const stop = () => {
      clearInterval(interval);
      globalThis.removeEventListener("focus", onFocus);
      if (stopCurrent === stop) stopCurrent = null;
    };
    stopCurrent = stop;
    return stop;
  };

  return { ensurePermission, notifyBack, start };
}
