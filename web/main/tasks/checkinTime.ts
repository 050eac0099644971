// Snooze arithmetic of the check-in dialog: when a snoozed task comes back, and the question
// asked when it does.
import type { Task } from "../data/records";

const MINUTE_MS = 60_000;

/** The task snoozed for `minutes` (at least 1) from `now`, one more check-in counted. */
export function checkinAfter(task: Task, minutes: number, now: Date = new Date()): Task {
  const m = Math.max(1, minutes);
  return {
    ...task,
    status: "snoozed",
    checkinAt: new Date(now.getTime() + m * MINUTE_MS).toISOString(),
    checkinCount: task.checkinCount + 1,
    updatedAt: now.toISOString(),
  };
}

export function checkinQuestion(count: number): string {
  return count >= 3
    ? "This keeps coming back — are you really going to do it, or should it go?"
    : "Still on it? Done, or not started yet?";
}

/** Whole minutes (nearest) from `now` to 09:00 local time on the next calendar day. */
export function minutesUntilTomorrowNine(now: Date = new Date()): number {
  const nine = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1, 9, 0, 0, 0);
  return Math.round((nine.getTime() - now.getTime()) / MINUTE_MS);
}

/** Whole minutes (nearest) from `now` to `time`, at least 1. */
export function minutesUntil(time: Date, now: Date = new Date()): number {
  return Math.max(1, Math.round((time.getTime() - now.getTime()) / MINUTE_MS));
}
