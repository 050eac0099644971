// What the day planner does to tasks and to its one stored setting. Every task change goes through
// updateTask (the store first, then the save); a task or heading that is gone by the time an
// action runs makes it do nothing, without a toast. The toast follows the writes, so a failing
// save (which rejects to the caller) shows none.
import type { Task } from "../data/records";
import { readRawSetting, writeRawSetting } from "../data/repositories/viewSettings";
import { useStore } from "../data/store";
import { readTime, startOfDay, type Day } from "../dates/days";
import { minutesOfDay, nextHalfHour, sameTimeDaysLater } from "../dates/times";
import { groupSections, listOrder } from "../tasks/ordering";
import { updateTask } from "../tasks/taskOps";
import { complete, reopen } from "../tasks/operations/table";
import { run } from "../tasks/operations/run";
import type { Telemetry } from "../telemetry/telemetry";
import {
  backToBack,
  normalizeHourPx,
  PLAN_TOP_COUNT,
  previewChanges,
  pxPerMinute,
  QUARTER,
  snappedTimeOnDay,
  storedLength,
  unplannedInCase,
  type PlannedSlot,
} from "./plannerMath";

/** The settings key of the hour height (decimal text; read and written as it is). */
export const HOUR_PX_KEY = "window.gridHourPx";

const stored = (id: string): Task | undefined => useStore.getState().tasks.find((t) => t.id === id);
const toast = (text: string) => useStore.getState().showToast(text);

/** The stored hour height, normalised; 55 when there is none or it cannot be read. */
export async function loadHourPx(): Promise<number> {
  try {
    return normalizeHourPx((await readRawSetting(HOUR_PX_KEY)) ?? undefined);
  } catch (error) {
    console.error("planner: could not read the hour height", error);
    return normalizeHourPx(undefined);
  }
}

/** Stores the hour height; a failed write only reaches the console. */
export async function saveHourPx(h: number): Promise<void> {
  try {
    await writeRawSetting(HOUR_PX_KEY, String(h));
  } catch (error) {
    console.error("planner: could not store the hour height", error);
  }
}

/** Writes slots one after another; answers how many tasks were still there to take them. */
async function writeSlots(slots: ReadonlyArray<{ id: string } & PlannedSlot>): Promise<number> {
  let written = 0;
  for (const { id, plannedAt, plannedMins } of slots) {
    if (await updateTask(id, { plannedAt, plannedMins })) written += 1;
  }
  return written;
}

/** Plans task `id` at grid offset `px` on `day` for its stored length, then says "Planned". */
export async function planTaskAt(id: string, day: Day, px: number, h: number): Promise<void> {
  const task = stored(id);
  if (!task) return;
  if (await updateTask(id, { plannedAt: snappedTimeOnDay(day, px, h), plannedMins: storedLength(task) })) toast("Planned");
}

/** The open top-level tasks under a heading, in list order. */
function sectionTasks(heading: Task): Task[] {
  const { tasks, settings } = useStore.getState();
  const open = tasks.filter((t) => t.caseId === heading.caseId && t.status === "open");
  const run = groupSections(listOrder(open, settings.autoAiRanking)).find((r) => r.heading?.id === heading.id);
  return run ? run.tasks.filter((t) => t.kind !== "heading") : [];
}

/** Plans a whole section back to back from offset `px` on `day`. */
export async function planSection(headingId: string, day: Day, px: number, h: number): Promise<void> {
  const heading = stored(headingId);
  if (!heading || heading.kind !== "heading") return;
  const tasks = sectionTasks(heading);
  if (tasks.length === 0) {
    toast("Nothing in that section to plan.");
    return;
  }
  const n = await writeSlots(backToBack(tasks, day, px, h));
  toast(`Planned ${n} from “${heading.title}”`);
}

/**
 * "Plan the top": the first three pool tasks, back to back from the next half hour on today, or
 * from 00:00 on any other day (also when the next half hour is already tomorrow).
 */
export async function planTop(caseId: string, day: Day, now: Date, h: number): Promise<void> {
  const top = unplannedInCase(useStore.getState().tasks, caseId).slice(0, PLAN_TOP_COUNT);
  if (top.length === 0) return;
  const today = startOfDay(now).getTime() === startOfDay(day).getTime();
  const startMinutes = today ? minutesOfDay(nextHalfHour(now)) : 0;
  const n = await writeSlots(backToBack(top, day, startMinutes * pxPerMinute(h), h));
  toast(`Planned ${n}`);
}

/**
 * The end of a block drag: writes the preview when the task is still there and the preview's
 * start or length differs from what is stored. Answers whether it wrote.
 */
export async function commitPreview(id: string, preview: PlannedSlot): Promise<boolean> {
  const task = stored(id);
  if (!task || !previewChanges(task, preview)) return false;
  return (await updateTask(id, { plannedAt: preview.plannedAt, plannedMins: preview.plannedMins })) !== null;
}

/** Takes a task off the day (its length stays), then says "Unplanned". */
export async function unplan(id: string): Promise<void> {
  if (await updateTask(id, { plannedAt: undefined })) toast("Unplanned");
}

/** Marks a planned task done, or open again. */
export async function setDone(id: string, done: boolean, telemetry: Telemetry): Promise<void> {
  await run(done ? complete : reopen, { id }, "planner", telemetry);
}

/** Makes a block 15 minutes longer (+1) or shorter (−1), never under 15 minutes. */
export async function changeLength(id: string, direction: 1 | -1): Promise<void> {
  await updateTask(id, (task) => ({ plannedMins: Math.max(QUARTER, storedLength(task) + direction * QUARTER) }));
}

/** Moves a block to the same clock time tomorrow (by the calendar, so a clock change keeps it), length kept. */
export async function moveToTomorrow(id: string): Promise<void> {
  const at = readTime(stored(id)?.plannedAt);
  if (!at) return;
  if (await updateTask(id, { plannedAt: sameTimeDaysLater(at, 1).toISOString() })) toast("Moved to tomorrow");
}
