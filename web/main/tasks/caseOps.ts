// Operations on the order and the sections of one case, as the task lists offer them. Each reads
// the store at the time of the call, changes the store first and then saves; renumbering writes
// only the items whose number changed, each as its own save and sync queue entry.
//
// Multi-step operations await each write before the next; other actions may interleave between
// the awaits. A delete and its undo are one batch each: the database takes all of it or none.
// Repository failures propagate unchanged and the store keeps what was applied.
import type { Task, TaskStatus } from "../data/records";
import { useStore } from "../data/store";
import type { Telemetry } from "../telemetry/telemetry";
import {
  flattenSections,
  groupSections,
  listOrder,
  rankWithinSections,
  renumber,
  type OrderPair,
  type SectionRun,
} from "./ordering";
import { makeTask } from "./makeTask";
import { addTask, commitTasks, undeleted, updateTasks, withSubtasks } from "./taskOps";

export type SectionDirection = "up" | "down" | "top" | "bottom";

/** What `deleteSection` did, enough for `undoDeleteSection` to put it all back. */
export interface SectionDeleteResult {
  /** The records taken out, as they were. */
  removed: Task[];
  /** How many tasks the section held (their subtasks not counted). */
  taskCount: number;
  keptTasks: boolean;
  /** The case's order just before the delete. */
  order: OrderPair[];
}

/** The case's open items (top level) in display order. */
export function openCaseItems(caseId: string): Task[] {
  const { tasks, settings } = useStore.getState();
  return listOrder(
    tasks.filter((t) => t.caseId === caseId && t.status === "open"),
    settings.autoAiRanking,
  );
}

export function caseSections(caseId: string): SectionRun[] {
  return groupSections(openCaseItems(caseId));
}

/** The case's order as it stands, numbers and missing numbers alike: an undo snapshot. */
export function orderSnapshot(caseId: string): OrderPair[] {
  return openCaseItems(caseId).map((t) => ({ id: t.id, sortOrder: t.sortOrder ?? null }));
}

/** The changes that give tasks the pairs' numbers: only where a held task's number differs from `held`'s. */
function orderPatches(pairs: readonly OrderPair[], held: ReadonlyArray<Pick<Task, "id" | "sortOrder">>) {
  const current = new Map(held.map((t) => [t.id, t.sortOrder ?? null]));
  return pairs
    .filter((pair) => current.has(pair.id) && current.get(pair.id) !== pair.sortOrder)
    .map((pair) => ({ id: pair.id, patch: { sortOrder: pair.sortOrder } }));
}

/**
 * Writes the pairs whose number differs from the store's (as it is now); a pair for a task the
 * store does not hold is skipped. Answers how many tasks changed.
 */
export async function applyOrder(pairs: readonly OrderPair[]): Promise<number> {
  return (await updateTasks(orderPatches(pairs, useStore.getState().tasks))).length;
}

/** Writes back the numbered entries of a snapshot (items that had none keep their new numbers). */
export async function restoreOrder(snapshot: readonly OrderPair[]): Promise<number> {
  return applyOrder(snapshot.filter((pair) => pair.sortOrder !== null));
}

const runIndex = (runs: readonly SectionRun[], headingId: string | null) =>
  runs.findIndex((run) => (run.heading?.id ?? null) === headingId);

async function writeRuns(runs: readonly SectionRun[]): Promise<number> {
  return applyOrder(renumber(flattenSections(runs)));
}

/**
 * Moves the section led by `headingId` one place up or down, or to the top or bottom. The loose
 * tasks before the first heading always stay first. Answers whether it moved.
 */
export async function moveSection(caseId: string, headingId: string, direction: SectionDirection): Promise<boolean> {
  const runs = caseSections(caseId);
  const from = runIndex(runs, headingId);
  if (from < 0) return false;
  const first = runs[0].heading ? 0 : 1;
  const last = runs.length - 1;
  const wanted = { up: from - 1, down: from + 1, top: first, bottom: last }[direction];
  const to = Math.min(last, Math.max(first, wanted));
  if (to === from) return false;
  const reordered = [...runs];
  const [moving] = reordered.splice(from, 1);
  reordered.splice(to, 0, moving);
  await writeRuns(reordered);
  return true;
}

/** Ranks the tasks of one section by score (the rest of the case stays); answers how many changed. */
export async function sortSection(caseId: string, headingId: string): Promise<number> {
  const runs = caseSections(caseId);
  const at = runIndex(runs, headingId);
  if (at < 0) return 0;
  const ranks = new Map(rankWithinSections(runs[at].tasks).map((p) => [p.id, p.sortOrder as number]));
  const rankOf = (t: Task) => ranks.get(t.id) ?? -Infinity;
  const sorted = [...runs];
  sorted[at] = { ...runs[at], tasks: [...runs[at].tasks].sort((a, b) => rankOf(a) - rankOf(b)) };
  return writeRuns(sorted);
}

/**
 * A new task "New task" at the end of the section led by `headingId` (null: the loose tasks at
 * the top). Answers it, or null when the case has no such section.
 */
export async function addTaskToSection(caseId: string, headingId: string | null, telemetry: Telemetry): Promise<Task | null> {
  const runs = caseSections(caseId);
  let at = runIndex(runs, headingId);
  if (at < 0) {
    if (headingId !== null) return null;
    runs.unshift({ heading: null, tasks: [] });
    at = 0;
  }
  const task = makeTask("New task", caseId);
  runs[at] = { ...runs[at], tasks: [...runs[at].tasks, task] };
  await addTask(task);
  await writeRuns(runs);
  await telemetry.track("task_created", { source: "manual", count: 1 });
  return task;
}

/** Sets each task's status, one save after another. */
export async function setStatusAll(tasks: readonly Task[], status: TaskStatus): Promise<void> {
  await updateTasks(tasks.map((t) => ({ id: t.id, patch: { status } })));
}

/** Marks the open tasks of a section done (their subtasks stay as they are); answers them. */
export async function completeSection(caseId: string, headingId: string): Promise<Task[]> {
  const runs = caseSections(caseId);
  const at = runIndex(runs, headingId);
  if (at < 0) return [];
  const tasks = runs[at].tasks;
  await setStatusAll(tasks, "done");
  return tasks;
}

/**
 * Deletes a section in one batch (`commitTasks`: all of it or none reaches the database). With its
 * tasks: the heading, its tasks and all their subtasks go. Without: only the heading goes, and its
 * tasks become the first loose items of the case. Answers null when the heading is not an open
 * section of its case.
 */
export async function deleteSection(heading: Task, withTasks: boolean): Promise<SectionDeleteResult | null> {
  const caseId = heading.caseId;
  const order = orderSnapshot(caseId);
  const runs = caseSections(caseId);
  const at = runIndex(runs, heading.id);
  if (at < 0) return null;
  const { heading: current, tasks } = runs[at];
  const headingId = (current as Task).id;
  if (withTasks) {
    const { removed } = await commitTasks({ removed: withSubtasks([headingId, ...tasks.map((t) => t.id)]).map((t) => t.id) });
    return { removed, taskCount: tasks.length, keptTasks: false, order };
  }
  const moved = new Set(tasks.map((t) => t.id));
  const rest = openCaseItems(caseId).filter((t) => t.id !== headingId && !moved.has(t.id));
  const patches = orderPatches(renumber([...tasks, ...rest]), useStore.getState().tasks);
  const { removed } = await commitTasks({ removed: [headingId], patches });
  return { removed, taskCount: tasks.length, keptTasks: true, order };
}

/** Brings back what a section delete removed with the case's numbers from before it, as one batch. */
export async function undoDeleteSection(result: SectionDeleteResult): Promise<void> {
  const put = result.removed.map(undeleted);
  const numbered = result.order.filter((pair) => pair.sortOrder !== null);
  await commitTasks({ put, patches: orderPatches(numbered, [...useStore.getState().tasks, ...put]) });
}
