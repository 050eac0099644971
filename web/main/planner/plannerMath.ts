// The day planner's rules, pure: the hour height and its zoom ladder, snapping a grid offset to
// the quarter hour, where a block sits, what a move or a resize of it gives, its state against the
// clock, and the day's progress. The grid spans one local day, 00:00 to 24:00; an offset in it is
// in page units (px), H is the hour height in the same units.
import { normalizePlannedMins } from "../data/codecs";
import type { Task } from "../data/records";
import { readTime, startOfDay, type Day } from "../dates/days";
import type { TimeSpan } from "../dates/lanes";
import { plannedOnDay, plannedSpan } from "../dates/planned";
import { MINUTES_PER_DAY, minutesOfDay, timeOnDay } from "../dates/times";

/** The hour height when nothing (or nothing readable) is stored. */
export const HOUR_PX_DEFAULT = 55;
/** The heights the zoom buttons step through; any whole height between the ends is kept as stored. */
export const ZOOM_LADDER = [13, 21, 34, 55, 89, 144] as const;
const HOUR_PX_MIN = ZOOM_LADDER[0];
const HOUR_PX_MAX = ZOOM_LADDER[ZOOM_LADDER.length - 1];

/** A quarter hour: the grid's snap and the shortest block. */
export const QUARTER = 15;
/** The latest start a drop can give (the last quarter of the day). */
export const LAST_START = MINUTES_PER_DAY - QUARTER;
/** A task without a stored length is planned for this long. */
export const DEFAULT_LENGTH = 30;

export type BlockState = "ahead" | "active" | "unconfirmed" | "done";
export type ResizeEdge = "top" | "bottom";

/** What a drag would write: the task's new start and length. */
export interface PlannedSlot {
  plannedAt: string;
  plannedMins: number;
}

const clamp = (n: number, min: number, max: number) => Math.min(max, Math.max(min, n));

/**
 * The stored hour height read back: a number, or text read as a base-10 integer; when finite,
 * rounded to a whole number and held to 13..144. Anything else (absent, junk) gives 55.
 */
export function normalizeHourPx(value: unknown): number {
  const n = typeof value === "number" ? value : typeof value === "string" ? parseInt(value, 10) : NaN;
  return Number.isFinite(n) ? clamp(Math.round(n), HOUR_PX_MIN, HOUR_PX_MAX) : HOUR_PX_DEFAULT;
}

/** The next ladder height above H ("taller") or below it ("shorter"); H itself at the ladder's end. */
export function stepHourPx(h: number, direction: "taller" | "shorter"): number {
  if (direction === "taller") return ZOOM_LADDER.find((v) => v > h) ?? h;
  return [...ZOOM_LADDER].reverse().find((v) => v < h) ?? h;
}

/** Whether hour `hour`'s row shows its label at height H: every hour from 34 px, every second from 21, else every third. */
export function hourLabelShown(hour: number, h: number): boolean {
  if (h >= 34) return true;
  return hour % (h >= 21 ? 2 : 3) === 0;
}

/** Pixels per minute at hour height H. */
export const pxPerMinute = (h: number): number => h / 60;

/** The quarter hour nearest to offset `px` (halves go up), in minutes; not clamped. */
export function snapMinutes(px: number, h: number): number {
  return Math.round(px / pxPerMinute(h) / QUARTER) * QUARTER;
}

/** The start a drop at offset `px` gives on `day`: snapped, held to 00:00..23:45, as ISO text. */
export function snappedTimeOnDay(day: Day, px: number, h: number): string {
  return timeOnDay(day, clamp(snapMinutes(px, h), 0, LAST_START));
}

/** A task's stored length as views write it back: `plannedMins`, 30 when there is none. */
export const storedLength = (task: Pick<Task, "plannedMins">): number => task.plannedMins ?? DEFAULT_LENGTH;

export interface BlockGeometry {
  /** Minutes of the day of the start. */
  start: number;
  /** The normalised length in minutes. */
  length: number;
  top: number;
  /** The drawn part of the day; the day ends at 24:00, so a late block is cut there. */
  height: number;
}

/** Where a planned task's block sits at hour height H, or null without a readable `plannedAt`. */
export function blockGeometry(task: Pick<Task, "plannedAt" | "plannedMins">, h: number): BlockGeometry | null {
  const at = readTime(task.plannedAt);
  if (!at) return null;
  const start = minutesOfDay(at);
  const length = normalizePlannedMins(task.plannedMins);
  return { start, length, top: start * pxPerMinute(h), height: Math.min(length, MINUTES_PER_DAY - start) * pxPerMinute(h) };
}

/** A planned task as the grid draws it: where it sits, the span its lane is worked out from, its state. */
export interface DrawnBlock {
  task: Task;
  geometry: BlockGeometry;
  span: TimeSpan;
  state: BlockState;
}

/**
 * `task` as drawn at hour height H and instant `now`, its time read once for all three; null
 * without a readable `plannedAt`.
 */
export function drawnBlock(task: Task, h: number, now: Date): DrawnBlock | null {
  const geometry = blockGeometry(task, h);
  const span = plannedSpan(task);
  if (!geometry || !span) return null;
  return { task, geometry, span, state: blockState(task, now) };
}

/** The least drawn height of a block: a 15-minute block at 23:45 stays a target for the pointer. */
export const leastBlockHeight = (h: number): number => Math.min(18, h / 3);

/**
 * A block's state at `now`: done for a done or archived task; else, by its planned time, ahead
 * before its start, active from its start, unconfirmed once its length has passed.
 */
export function blockState(task: Pick<Task, "status" | "plannedAt" | "plannedMins">, now: Date): BlockState {
  if (task.status === "done" || task.status === "archived") return "done";
  const at = readTime(task.plannedAt);
  if (!at) return "ahead";
  // The length is a duration: elapsed minutes, also across a clock change.
  const start = at.getTime();
  const end = start + normalizePlannedMins(task.plannedMins) * 60_000;
  if (now.getTime() >= end) return "unconfirmed";
  return now.getTime() >= start ? "active" : "ahead";
}

/**
 * The block moved so that the pointer at offset `px` keeps holding it where it was grabbed
 * (`grabMinutes` below its start, taken to the quarter hour): the start snapped and held inside
 * the day with the whole length, on the task's own planned day; the length stays.
 */
export function moveBlock(task: Pick<Task, "plannedAt" | "plannedMins">, px: number, grabMinutes: number, h: number): PlannedSlot | null {
  const at = readTime(task.plannedAt);
  if (!at) return null;
  const length = normalizePlannedMins(task.plannedMins);
  const grab = Math.round(grabMinutes / QUARTER) * QUARTER;
  const start = Math.min(MINUTES_PER_DAY - length, Math.max(0, snapMinutes(px, h) - grab));
  return { plannedAt: timeOnDay(startOfDay(at), start), plannedMins: length };
}

/**
 * The block with one edge dragged to offset `px`. The top edge moves the start and keeps the end
 * (at least 15 minutes long; the end moves only when the length reaches the 720-minute cap); the
 * bottom edge moves the end up to 24:00 and keeps the start.
 */
export function resizeBlock(task: Pick<Task, "plannedAt" | "plannedMins">, edge: ResizeEdge, px: number, h: number): PlannedSlot | null {
  const at = readTime(task.plannedAt);
  if (!at) return null;
  const day = startOfDay(at);
  const p = clamp(snapMinutes(px, h), 0, MINUTES_PER_DAY);
  const start = minutesOfDay(at);
  const end = start + normalizePlannedMins(task.plannedMins);
  if (edge === "top") {
    const newStart = Math.max(0, Math.min(p, end - QUARTER));
    return { plannedAt: timeOnDay(day, newStart), plannedMins: normalizePlannedMins(end - newStart) };
  }
  const newEnd = Math.min(MINUTES_PER_DAY, Math.max(p, start + QUARTER));
  return { plannedAt: task.plannedAt as string, plannedMins: normalizePlannedMins(newEnd - start) };
}

export interface DayProgress {
  done: number;
  total: number;
  unconfirmed: number;
}

/** How far the day's plan has come: done, planned in all, and past blocks nobody confirmed. */
export function dayProgress(tasks: readonly Task[], day: Day, now: Date): DayProgress {
  const planned = plannedOnDay(tasks, day);
  let done = 0;
  let unconfirmed = 0;
  for (const task of planned) {
    const state = blockState(task, now);
    if (state === "done") done += 1;
    else if (state === "unconfirmed") unconfirmed += 1;
  }
  return { done, total: planned.length, unconfirmed };
}

/** The planner's pool: the case's open, top-level tasks (not headings) without a start, in store order. */
export function unplannedInCase(tasks: readonly Task[], caseId: string): Task[] {
  return tasks.filter((t) => t.caseId === caseId && t.status === "open" && !t.parentId && t.kind !== "heading" && !t.deletedAt && !t.plannedAt);
}

/**
 * Tasks laid back to back from offset `px` on `day`: each starts at the running offset (snapped,
 * held inside the day), keeps its stored length, and moves the offset on by that length.
 */
export function backToBack(tasks: readonly Task[], day: Day, px: number, h: number): Array<{ id: string } & PlannedSlot> {
  let offset = px;
  return tasks.map((task) => {
    const plannedMins = storedLength(task);
    const slot = { id: task.id, plannedAt: snappedTimeOnDay(day, offset, h), plannedMins };
    offset += plannedMins * pxPerMinute(h);
    return slot;
  });
}

/** Where the drop ghost sits for a pointer at offset `y`: the snapped start that fits the day, and its height. */
export function ghostPlace(y: number, ghostLength: number, h: number): { start: number; top: number; height: number } {
  const start = Math.max(0, Math.min(MINUTES_PER_DAY - ghostLength, snapMinutes(y, h)));
  return { start, top: start * pxPerMinute(h), height: ghostLength * pxPerMinute(h) };
}

/** How many pool tasks "Plan the top" places. */
export const PLAN_TOP_COUNT = 3;

/** The invitation's button. */
export const planTopLabel = (poolSize: number): string => `Plan the top ${Math.min(PLAN_TOP_COUNT, poolSize)}`;

/** The invitation over an empty day with tasks in the pool. */
export function inviteText(poolSize: number): string {
  return `${poolSize} ${poolSize === 1 ? "task has" : "tasks have"} no time yet.`;
}

/** Whether a preview would change what is stored (a task without a length counts as 30 minutes). */
export function previewChanges(task: Pick<Task, "plannedAt" | "plannedMins">, preview: PlannedSlot): boolean {
  return preview.plannedAt !== task.plannedAt || preview.plannedMins !== storedLength(task);
}
