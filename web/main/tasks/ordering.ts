// The order of a case's items, as every task view draws it. Pure functions over lists of tasks:
// nothing here reads the store or writes anything.
//
// The order is user-made: a top-level item or a subtask may carry a number `sortOrder` (spaced by
// tens, rewritten only where it changes); items never placed have none and stand first. A section
// is a task of kind `heading`; the items after it, up to the next heading, belong to it.
import { rankTasks } from "../brief/ranking";
import type { Task } from "../data/records";

/** One item's place: its id and its number, or none for an item that was never placed. */
export interface OrderPair {
  id: string;
  sortOrder: number | null;
}

/** A heading (none for the loose items before the first heading) and the tasks under it. */
export interface SectionRun<T extends Task = Task> {
  heading: T | null;
  tasks: T[];
}

export type DropPlace = "before" | "into" | "after";

/** The gap between neighbouring numbers that `renumber` hands out. */
export const ORDER_STEP = 10;

const hasNumber = (task: Pick<Task, "sortOrder">): task is { sortOrder: number } =>
  typeof task.sortOrder === "number" && Number.isFinite(task.sortOrder);

/** Stable sort on a copy (Array.prototype.sort is stable). */
function sortedBy<T>(items: readonly T[], compare: (a: T, b: T) => number): T[] {
  return [...items].sort(compare);
}

const byNumber = (a: Task, b: Task) => (a.sortOrder as number) - (b.sortOrder as number);
const textOrder = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

/**
 * The display order of the top-level items among `tasks`: the unnumbered items first (by score
 * when `ranking` is on and no heading is among them, since a heading pins the user's layout;
 * otherwise newest first), then the numbered items by number. Equal keys keep the given order.
 * With ranking on, unnumbered items that the ranking leaves out (not open) are left out too.
 */
export function listOrder<T extends Task>(tasks: readonly T[], ranking: boolean, now: Date = new Date()): T[] {
  const topLevel = tasks.filter((t) => !t.parentId);
  const unnumbered = topLevel.filter((t) => !hasNumber(t));
  const numbered = sortedBy(
    topLevel.filter((t) => hasNumber(t)),
    byNumber,
  );
  const byScore = ranking && !topLevel.some((t) => t.kind === "heading");
  const first = byScore ? rankTasks(unnumbered, now) : sortedBy(unnumbered, (a, b) => textOrder(b.createdAt, a.createdAt));
  return [...first, ...numbered];
}

/**
 * Whether an open task is drawn by its case's list, as a test made once over `tasks`: a top-level
 * item always; a subtask only under its parent, an open top-level task of the same case. Counts
 * of open rows use it, so that they never count a task the user cannot reach in a list (the
 * subtasks of a deleted, finished or moved parent).
 */
export function listedOpen(tasks: readonly Task[]): (task: Task) => boolean {
  const openParents = new Map<string, string>();
  for (const t of tasks) if (t.status === "open" && !t.parentId && t.kind !== "heading") openParents.set(t.id, t.caseId);
  return (task) => task.status === "open" && (!task.parentId || openParents.get(task.parentId) === task.caseId);
}

/** The subtasks of `parentId` among `tasks`: numbered ones by number, then the rest oldest first. */
export function subtasksInOrder<T extends Task>(tasks: readonly T[], parentId: string): T[] {
  return orderSubtasks(tasks.filter((t) => t.parentId === parentId));
}

/** Siblings in subtask order (numbered by number, then the rest oldest first); for lists that group by parent once. */
export function orderSubtasks<T extends Task>(children: readonly T[]): T[] {
  return [
    ...sortedBy(
      children.filter((t) => hasNumber(t)),
      byNumber,
    ),
    ...sortedBy(
      children.filter((t) => !hasNumber(t)),
      (a, b) => textOrder(a.createdAt, b.createdAt),
    ),
  ];
}

/** Numbers for a list in its order: 10, 20, 30, … */
export function renumber(list: readonly Pick<Task, "id">[]): OrderPair[] {
  return list.map((item, i) => ({ id: item.id, sortOrder: (i + 1) * ORDER_STEP }));
}

/**
 * Splits a list into runs: the loose tasks before the first heading (only when there are any),
 * then one run per heading with the items up to the next heading (an empty section stays).
 */
export function groupSections<T extends Task>(list: readonly T[]): SectionRun<T>[] {
  const runs: SectionRun<T>[] = [];
  let current: SectionRun<T> = { heading: null, tasks: [] };
  const emit = () => {
    if (current.heading || current.tasks.length > 0) runs.push(current);
  };
  for (const item of list) {
    if (item.kind === "heading") {
      emit();
      current = { heading: item, tasks: [] };
    } else {
      current.tasks.push(item);
    }
  }
  emit();
  return runs;
}

/** The runs back as one list: each heading followed by its tasks. */
export function flattenSections<T extends Task>(runs: readonly SectionRun<T>[]): T[] {
  const list: T[] = [];
  for (const run of runs) {
    if (run.heading) list.push(run.heading);
    list.push(...run.tasks);
  }
  return list;
}

/** The heading whose run holds item `id`; none for a heading itself, a loose item or an unknown id. */
export function sectionOf<T extends Task>(list: readonly T[], id: string): T | null {
  let heading: T | null = null;
  for (const item of list) {
    if (item.id === id) return item.kind === "heading" ? null : heading;
    if (item.kind === "heading") heading = item;
  }
  return null;
}

/**
 * Where a drop at height `y` over a row lands. `rect` and `y` must be in the same units (page
 * units: convert the pointer first when the page is zoomed).
 */
export function dropPlace(rect: { top: number; height: number }, y: number, nesting: boolean): DropPlace {
  if (!(rect.height > 0)) return "before";
  const f = (y - rect.top) / rect.height;
  if (nesting) {
    if (f < 0.3) return "before";
    if (f > 0.7) return "after";
    return "into";
  }
  return f > 0.5 ? "after" : "before";
}

/**
 * `list` with the `moving` items (matched by id) taken out and put back, in their given order,
 * just before or after `targetId`, or at the end when there is no target. A target that is not in
 * the list once the moving items are out (it is one of them, or unknown) gives `list` unchanged.
 */
export function placeItems<T extends Pick<Task, "id">>(
  list: readonly T[],
  moving: readonly T[],
  targetId: string | null,
  place: "before" | "after",
): T[] {
  const movingIds = new Set(moving.map((m) => m.id));
  const rest = list.filter((item) => !movingIds.has(item.id));
  if (targetId === null) return [...rest, ...moving];
  const at = rest.findIndex((item) => item.id === targetId);
  if (at < 0) return [...list];
  const cut = place === "before" ? at : at + 1;
  return [...rest.slice(0, cut), ...moving, ...rest.slice(cut)];
}

/**
 * Numbers that rank each section's tasks by score while the headings keep their places: headings
 * and ranked tasks are numbered in the resulting order; items the ranking leaves out (not open, a
 * heading's own run aside, subtasks) get no pair.
 */
export function rankWithinSections(list: readonly Task[], now: Date = new Date()): OrderPair[] {
  const pairs: OrderPair[] = [];
  let counter = 0;
  let collected: Task[] = [];
  const next = () => (counter += ORDER_STEP);
  const flush = () => {
    for (const task of rankTasks(collected, now)) pairs.push({ id: task.id, sortOrder: next() });
    collected = [];
  };
  for (const item of list) {
    if (item.kind === "heading") {
      flush();
      pairs.push({ id: item.id, sortOrder: next() });
    } else {
      collected.push(item);
    }
  }
  flush();
  return pairs;
}
