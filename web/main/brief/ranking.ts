// The one mechanical ranking every ordered view rests on: a score from urgency and importance,
// raised by the task's flag and by how near its due date is; and the choice of the few tasks that
// make up the brief. Pure functions: nothing is stored, everything is computed afresh per drawing.
import { readDueTime } from "../data/dueTime";
import type { Task } from "../data/records";

export const DEFAULT_URGENCY = 45;
export const DEFAULT_IMPORTANCE = 55;
export const URGENCY_WEIGHT = 0.45;
export const IMPORTANCE_WEIGHT = 0.55;
/** How far ahead a planned task may lie and still lead the brief. */
export const NEXT_PLANNED_WINDOW_HOURS = 3;

const DAY_MS = 86_400_000;
const HOUR_MS = 3_600_000;

/** The fields of a task the ranking reads; a full `Task` always fits. */
export type RankableTask = Pick<
  Task,
  "urgency" | "importance" | "flag" | "dueAt" | "status" | "kind" | "parentId" | "aiNew" | "plannedAt" | "briefPinned"
>;

export interface Scores {
  urgency: number;
  importance: number;
}

/** Urgency and importance that a flag level stands for; flag 0 gives the defaults. */
export function flagPreset(flag: number): Scores {
  if (flag >= 3) return { urgency: 90, importance: 90 };
  if (flag === 2) return { urgency: 75, importance: 75 };
  if (flag === 1) return { urgency: 60, importance: 60 };
  return { urgency: DEFAULT_URGENCY, importance: DEFAULT_IMPORTANCE };
}

/** Urgency a due time implies by the fractional days left; an unreadable time gives 45. */
export function dueUrgency(dueAt: string, now: Date): number {
  const due = readDueTime(dueAt);
  if (!Number.isFinite(due)) return DEFAULT_URGENCY;
  const days = (due - now.getTime()) / DAY_MS;
  if (days <= 0) return 100;
  if (days <= 1) return 92;
  if (days <= 2) return 84;
  if (days <= 7) return 72;
  if (days <= 14) return 62;
  if (days <= 30) return 52;
  return DEFAULT_URGENCY;
}

/** The stored scores raised to the flag's preset and the due date's urgency; never lowered. */
export function effectiveScores(task: Pick<Task, "urgency" | "importance" | "flag" | "dueAt">, now: Date): Scores {
  let { urgency, importance } = task;
  if (task.flag > 0) {
    const preset = flagPreset(task.flag);
    urgency = Math.max(urgency, preset.urgency);
    importance = Math.max(importance, preset.importance);
  }
  if (task.dueAt) urgency = Math.max(urgency, dueUrgency(task.dueAt, now));
  return { urgency, importance };
}

export function taskScore(task: Pick<Task, "urgency" | "importance" | "flag" | "dueAt">, now: Date): number {
  const { urgency, importance } = effectiveScores(task, now);
  return URGENCY_WEIGHT * urgency + IMPORTANCE_WEIGHT * importance;
}

/** Marks a task row shows for a score when the marks follow priority. */
export function marksForScore(score: number): number {
  if (score >= 85) return 3;
  if (score >= 70) return 2;
  if (score >= 55) return 1;
  return 0;
}

/** A task nobody has scored yet: no flag, no due date, default urgency and importance. */
export function isUnscored(task: Pick<Task, "urgency" | "importance" | "flag" | "dueAt">): boolean {
  return task.flag === 0 && !task.dueAt && task.urgency === DEFAULT_URGENCY && task.importance === DEFAULT_IMPORTANCE;
}

/**
 * Open top-level tasks (no headings, no subtasks) by score at one instant, highest first. Stable:
 * equal scores keep the input order (the store's load order).
 */
export function rankTasks<T extends RankableTask>(tasks: readonly T[], now: Date = new Date()): T[] {
  const scored: Array<{ task: T; score: number; at: number }> = [];
  tasks.forEach((task, at) => {
    if (task.status === "open" && task.kind !== "heading" && !task.parentId) scored.push({ task, score: taskScore(task, now), at });
  });
  scored.sort((a, b) => b.score - a.score || a.at - b.at);
  return scored.map((s) => s.task);
}

/** The ranking without AI suggestions the user has not kept. */
export function rankForBrief<T extends RankableTask>(tasks: readonly T[], now: Date = new Date()): T[] {
  return rankTasks(
    tasks.filter((t) => !t.aiNew),
    now,
  );
}

/** The earliest open task planned from now to now + `hours` (both ends included), or null. */
export function nextPlannedTask<T extends RankableTask>(
  tasks: readonly T[],
  now: Date,
  hours: number = NEXT_PLANNED_WINDOW_HOURS,
): T | null {
  const from = now.getTime();
  const until = from + hours * HOUR_MS;
  let best: T | null = null;
  let bestAt = Infinity;
  for (const task of tasks) {
    if (task.status !== "open" || !task.plannedAt) continue;
    const at = Date.parse(task.plannedAt);
    if (!Number.isFinite(at) || at < from || at > until) continue;
    if (at < bestAt) {
      best = task;
      bestAt = at;
    }
  }
  return best;
}

/**
 * The brief of one case: the next planned task, then the pinned tasks, then the rest, each in
 * rank order and without repeats, cut to `max` rows (none when `max` is 0 or less).
 */
export function pickBriefRows<T extends RankableTask>(tasks: readonly T[], now: Date, max: number): T[] {
  if (max <= 0) return [];
  const ranked = rankForBrief(tasks, now);
  const rows: T[] = [];
  const taken = new Set<T>();
  const take = (task: T | null) => {
    if (task && !taken.has(task) && rows.length < max) {
      taken.add(task);
      rows.push(task);
    }
  };
  take(nextPlannedTask(ranked, now));
  for (const task of ranked) if (task.briefPinned) take(task);
  for (const task of ranked) take(task);
  return rows;
}

/** Whether a task takes part in the brief's ranking (what `rankForBrief` keeps). */
function inBriefRanking(task: RankableTask): boolean {
  return task.status === "open" && task.kind !== "heading" && !task.parentId && !task.aiNew;
}

/**
 * How many ranked brief tasks are not among the `shown` rows (at least 0). Counting needs no
 * order, so nothing is scored or sorted here.
 */
export function hiddenCount(tasks: readonly RankableTask[], shown: number): number {
  let ranked = 0;
  for (const task of tasks) if (inBriefRanking(task)) ranked++;
  return Math.max(0, ranked - shown);
}

/**
 * How far the case has come: among its tasks that are not snoozed, not headings and not subtasks
 * (done and archived ones count), how many are done and how many there are.
 */
export function briefProgress(caseTasks: readonly Pick<Task, "status" | "kind" | "parentId">[]): { done: number; total: number } {
  let done = 0;
  let total = 0;
  for (const task of caseTasks) {
    if (task.status === "snoozed" || task.kind === "heading" || task.parentId) continue;
    total++;
    if (task.status === "done") done++;
  }
  return { done, total };
}
