// The one mechanical ranking every ordered view rests on: a score from urgency and importance,
// raised by the task's flag and by how near its due date is; and the choice of the few tasks that
// make up the brief. The brief takes its few rows and its case's counts in one pass over the tasks,
// keeping only the best few (no scored copy of every task, no full sort, no list of the case's tasks
// built first); due and planned times are read only for the tasks ranked; and the brief of a case is
// kept until its tasks, its size or its answer changes. The first brief of a launch runs before the
// engine has compiled any of this, so every further pass over the tasks costs it dearly.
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

/** Days left before a due time and the urgency from that many days down, nearest first. */
const DUE_BANDS: ReadonlyArray<readonly [days: number, urgency: number]> = [
  [0, 100],
  [1, 92],
  [2, 84],
  [7, 72],
  [14, 62],
  [30, 52],
];

// The two readers of the bands below run once per dated task in the launch's first brief, which the
// engine interprets: an indexed loop there costs a fifth of a `for...of` that takes each band apart,
// and an unreadable (NaN) instant needs no test of its own, as it fails every comparison.

/** Urgency of a due instant (ms; NaN when unreadable, which gives 45) at `nowMs`. */
function urgencyOfDue(due: number, nowMs: number): number {
  const days = (due - nowMs) / DAY_MS;
  for (let i = 0; i < DUE_BANDS.length; i++) if (days <= DUE_BANDS[i][0]) return DUE_BANDS[i][1];
  return DEFAULT_URGENCY;
}

/** The first instant after `nowMs` at which a due instant moves into a nearer band (Infinity: never). */
function nextBandChange(due: number, nowMs: number): number {
  for (let i = DUE_BANDS.length - 1; i >= 0; i--) {
    const at = due - DUE_BANDS[i][0] * DAY_MS;
    if (at > nowMs) return at;
  }
  return Infinity;
}

/** Urgency a due time implies by the fractional days left; an unreadable time gives 45. */
export function dueUrgency(dueAt: string, now: Date): number {
  return urgencyOfDue(readDueTime(dueAt), now.getTime());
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
  return scanBrief(tasks, null, max, now.getTime()).rows;
}

/** What the brief of one case shows: its rows, how many tasks took part in the ranking, and the
 * case's snoozed tasks and progress (as `briefProgress` counts it). */
export interface CaseBrief<T> {
  rows: T[];
  /** The case's tasks in the brief's ranking (open, top-level, not headings, kept by the user). */
  ranked: number;
  /** The case's snoozed tasks, in list order. */
  snoozed: T[];
  done: number;
  total: number;
}

type CaseTask = RankableTask & Pick<Task, "caseId">;

interface KeptBrief {
  brief: CaseBrief<CaseTask>;
  /** The answer holds for instants from `from` up to, not including, `until`. */
  from: number;
  until: number;
}

const keptBriefs = new WeakMap<readonly CaseTask[], Map<string, KeptBrief>>();

/**
 * `pickBriefRows` of the tasks of case `caseId` in `tasks`, with their count in the ranking. The
 * answer is kept per list of tasks (the store replaces its list on every change), case and size,
 * and reused until the instant at which a due date enters a nearer band or a planned task enters
 * or leaves the window: a redrawing of the same brief ranks nothing again, and never answers
 * differently from ranking afresh.
 */
export function caseBrief<T extends CaseTask>(tasks: readonly T[], caseId: string, max: number, now: Date): CaseBrief<T> {
  const nowMs = now.getTime();
  let kept = keptBriefs.get(tasks);
  if (!kept) {
    kept = new Map();
    keptBriefs.set(tasks, kept);
  }
  const key = `${max}|${caseId}`;
  const hit = kept.get(key);
  if (hit && nowMs >= hit.from && nowMs < hit.until) return hit.brief as CaseBrief<T>;
  const scan = scanBrief(tasks, caseId, max, nowMs);
  kept.set(key, { brief: scan, from: nowMs, until: scan.until });
  return scan;
}

/**
 * The best `size` entries seen so far by rank (higher score first, then earlier position), kept
 * in order. Keeps the tasks' positions only.
 */
class BestRanked {
  readonly at: number[] = [];
  readonly score: number[] = [];
  /**
   * The score an offer must beat to be kept. Positions arrive in increasing order, so an equal score
   * never outranks a kept one. The pass tests it before offering: most tasks are not kept, and a call
   * for each would cost the interpreted first brief more than the rest of the task's work.
   */
  bar: number;
  constructor(private readonly size: number) {
    this.bar = size > 0 ? -Infinity : Infinity;
  }

  offer(at: number, score: number): void {
    if (!(score > this.bar)) return;
    const n = this.at.length;
    let i = n === this.size ? n - 1 : n;
    while (i > 0 && score > this.score[i - 1]) {
      this.at[i] = this.at[i - 1];
      this.score[i] = this.score[i - 1];
      i--;
    }
    this.at[i] = at;
    this.score[i] = score;
    if (this.at.length === this.size) this.bar = this.score[this.size - 1];
  }
}

/** The brief, its counts and the instant until which they hold (see `caseBrief`). */
function scanBrief<T extends RankableTask>(
  tasks: readonly T[],
  caseId: string | null,
  max: number,
  nowMs: number,
): CaseBrief<T> & { until: number } {
  const size = Math.max(0, max);
  // The rows after a planned and the pinned ones come from the top of the ranking; at most `size`
  // of those tasks are already taken, so twice that many are enough.
  const best = new BestRanked(2 * size);
  const pinned = new BestRanked(size);
  const snoozed: T[] = [];
  let ranked = 0;
  let done = 0;
  let total = 0;
  let until = Infinity;
  let nextAt = -1;
  let nextPlanned = Infinity;
  let nextScore = 0;
  const windowEnd = nowMs + NEXT_PLANNED_WINDOW_HOURS * HOUR_MS;
  for (let i = 0; i < tasks.length; i++) {
    const task = tasks[i];
    if (caseId !== null && (task as Partial<CaseTask>).caseId !== caseId) continue;
    // The same tests as `briefProgress` and `inBriefRanking`, each text compared once: the
    // interpreter compares two texts by a call, and most tasks are open, so "open" is asked first.
    const { status } = task;
    const open = status === "open";
    const snoozedNow = !open && status === "snoozed";
    if (snoozedNow) snoozed.push(task);
    if (task.kind === "heading" || task.parentId) continue;
    if (!snoozedNow) {
      total++;
      if (!open && status === "done") done++;
    }
    if (!open || task.aiNew) continue;
    ranked++;
    if (size === 0) continue;
    let { urgency, importance } = task;
    if (task.flag > 0) {
      const preset = flagPreset(task.flag);
      urgency = Math.max(urgency, preset.urgency);
      importance = Math.max(importance, preset.importance);
    }
    if (task.dueAt) {
      const due = readDueTime(task.dueAt);
      urgency = Math.max(urgency, urgencyOfDue(due, nowMs));
      until = Math.min(until, nextBandChange(due, nowMs));
    }
    const score = URGENCY_WEIGHT * urgency + IMPORTANCE_WEIGHT * importance;
    if (score > best.bar) best.offer(i, score);
    if (task.briefPinned && score > pinned.bar) pinned.offer(i, score);
    if (task.plannedAt) {
      // An unreadable time (NaN) fails every comparison below, as it should.
      const plannedAt = Date.parse(task.plannedAt);
      // The earliest planned time leads; of equal times the better ranked.
      if (plannedAt >= nowMs && plannedAt <= windowEnd) {
        if (plannedAt < nextPlanned || (plannedAt === nextPlanned && score > nextScore)) {
          nextAt = i;
          nextPlanned = plannedAt;
          nextScore = score;
        }
      }
      // It enters the window 3 h before its time and leaves it just after.
      const enters = plannedAt - NEXT_PLANNED_WINDOW_HOURS * HOUR_MS;
      if (enters > nowMs) until = Math.min(until, enters);
      if (plannedAt + 1 > nowMs) until = Math.min(until, plannedAt + 1);
    }
  }

  const rows: T[] = [];
  const taken = new Set<number>();
  const take = (at: number) => {
    if (at >= 0 && !taken.has(at) && rows.length < size) {
      taken.add(at);
      rows.push(tasks[at]);
    }
  };
  take(nextAt);
  for (const at of pinned.at) take(at);
  for (const at of best.at) take(at);
  return { rows, ranked, snoozed, done, total, until };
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
