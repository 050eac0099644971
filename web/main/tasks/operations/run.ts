// How a task operation runs: its change (the store first, then the save, in one transaction when
// it touches several rows), then the telemetry event and the toast of the surface it was asked
// from. The change answering null means nothing was there to change: nothing is recorded and no
// toast is shown. Saves are not guarded: a failing save rejects to the caller (and on to the
// page's crash log) before anything is recorded or said.
import { useStore } from "../../data/store";
import type { Telemetry } from "../../telemetry/telemetry";

/** Where an operation was asked from; each surface records and says what its table entry holds. */
export type Surface =
  /** The task list's rows, menus and keys. */
  | "list"
  /** The task settings dialog (its subtask ticks and field). */
  | "taskSettings"
  /** The project panel's checklist. */
  | "project"
  /** The golden shell's rows, drawer, briefing and menus. */
  | "golden"
  /** The steps (subtasks) in the golden shell's drawer and briefing. */
  | "goldenSteps"
  | "chat"
  | "checkin"
  /** The floating panel's ticks and snoozes. */
  | "panel"
  | "planner"
  /** The review pages (snoozed, completed, recently added). */
  | "review";

/** The events an operation records: completions (marked post-briefing in the minute after a brief) and hand-made tasks. */
export type OperationEvent = "task_completed" | "task_created";

export interface ToastSpec {
  text: string;
  undo?: () => void;
}

/** What one surface does after the change went through. */
export interface SurfaceEffect<A, R> {
  /** Recorded once the change is saved; `when` narrows it to some results. */
  event?: OperationEvent;
  when?: (result: R, args: A) => boolean;
  /** `telemetry` is the one the operation ran with, for an undo that runs another. */
  toast?: (result: R, args: A, telemetry: Telemetry) => ToastSpec;
}

/**
 * One user operation on tasks, written once: the change it makes, and per surface that offers it
 * which event it records and which toast it shows. A surface missing from `surfaces` cannot run it.
 */
export interface TaskOperation<A, R, S extends Surface = Surface> {
  name: string;
  change(args: A): Promise<R | null>;
  surfaces: Readonly<Record<S, SurfaceEffect<A, R>>>;
}

async function record(event: OperationEvent, telemetry: Telemetry): Promise<void> {
  if (event === "task_completed") await telemetry.trackTaskCompleted();
  else await telemetry.track("task_created", { source: "manual", count: 1 });
}

/**
 * Runs `operation` with `args` as asked from `surface`, recording through `telemetry`; answers the
 * change's result (null: nothing changed).
 */
export async function run<A, R, S extends Surface>(operation: TaskOperation<A, R, S>, args: A, surface: S, telemetry: Telemetry): Promise<R | null> {
  const result = await operation.change(args);
  if (result === null) return null;
  const effect: SurfaceEffect<A, R> = operation.surfaces[surface];
  if (effect.event && (effect.when?.(result, args) ?? true)) await record(effect.event, telemetry);
  if (effect.toast) {
    const { text, undo } = effect.toast(result, args, telemetry);
    useStore.getState().showToast(text, undo);
  }
  return result;
}
