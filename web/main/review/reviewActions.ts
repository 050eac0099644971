// What the review pages do to tasks. Each action works on the store's current copy of a task and
// skips a task that is gone; the writes are not caught here (a failing save rejects to the caller).
import * as op from "../tasks/operations/table";
import { run } from "../tasks/operations/run";
import type { Telemetry } from "../telemetry/telemetry";

/** Brings a snoozed task back at once: open, with no check-in or reminder (its check-in count stays). */
export async function wakeTask(id: string, telemetry: Telemetry): Promise<void> {
  await run(op.wake, { id }, "review", telemetry);
}

/** Puts a done or archived task back on its case's list. */
export async function restoreTask(id: string, telemetry: Telemetry): Promise<void> {
  await run(op.reopen, { id }, "review", telemetry);
}

/** Keeps every listed suggestion; the toast counts the tasks listed when the button was pressed. */
export async function keepAll(ids: readonly string[], telemetry: Telemetry): Promise<void> {
  await run(op.keepAll, { ids }, "review", telemetry);
}

/** Drops every listed suggestion (with any subtasks): out of the store and deleted, together. */
export async function dropAll(ids: readonly string[], telemetry: Telemetry): Promise<void> {
  await run(op.dropAll, { ids }, "review", telemetry);
}
