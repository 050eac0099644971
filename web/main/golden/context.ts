// What the golden shell's context pane and login briefing derive from the store, apart from the
// page: the brief case and the shown case, the cases' counts, the day's meter and agenda, the
// tasks without a time, and the briefing's content. Pure; the views memoize them on the tasks and
// the minute.
import { rankForBrief } from "../brief/ranking";
import { DEFAULT_CASE_ID, type Case, type Task } from "../data/records";
import type { Selection } from "../data/store";
import { hhmm } from "../dates/times";
import { subtasksInOrder } from "../tasks/ordering";
import { isOnDay, timeLabel } from "../dates/planned";

export type PageKind = Exclude<Selection["kind"], "case">;

/** The work pane's head over a built-in page. */
export const PAGE_LABELS: Readonly<Record<PageKind, string>> = {
  snoozed: "Snoozed",
  completed: "Completed",
  calendar: "Calendar",
  recent: "Recently added",
  settings: "Settings",
  stats: "Stats",
};

/** The built-in page a selection shows in the work pane; null for a case or a kind without a page. */
export function pageOf(selection: Selection): PageKind | null {
  return selection.kind !== "case" && Object.hasOwn(PAGE_LABELS, selection.kind) ? selection.kind : null;
}

/** The context pane's shortcuts, in order (the statistics page is reached from elsewhere). */
export const JUMPS: ReadonlyArray<{ kind: PageKind; label: string }> = [
  { kind: "snoozed", label: "Snoozed" },
  { kind: "completed", label: "Completed" },
  { kind: "calendar", label: "Calendar" },
  { kind: "recent", label: "Recently added" },
  { kind: "settings", label: "Settings" },
];

/** The case that feeds the login briefing: the active one, else the first loaded; null with none. */
export function briefCaseOf(cases: readonly Case[], activeCaseId: string): Case | null {
  return cases.find((c) => c.id === activeCaseId) ?? cases[0] ?? null;
}

/** The case the work pane shows: the selected case, else the brief case, else the default case. */
export function shownCaseId(selection: Selection, briefCase: Case | null): string {
  if (selection.kind === "case" && selection.id) return selection.id;
  return briefCase?.id ?? DEFAULT_CASE_ID;
}

const topLevel = (t: Task) => !t.parentId && t.kind !== "heading";

export interface PaneCounts {
  /** Per case: open top-level tasks that are not headings. */
  byCase: Map<string, number>;
  snoozed: number;
  /** Open AI suggestions. */
  suggestions: number;
}

/** The numbers beside the cases and the jumps, in one pass. */
export function paneCounts(tasks: readonly Task[]): PaneCounts {
  const byCase = new Map<string, number>();
  let snoozed = 0;
  let suggestions = 0;
  for (const t of tasks) {
    if (t.status === "snoozed") snoozed++;
    if (t.status !== "open") continue;
    if (t.aiNew) suggestions++;
    if (topLevel(t)) byCase.set(t.caseId, (byCase.get(t.caseId) ?? 0) + 1);
  }
  return { byCase, snoozed, suggestions };
}

export interface Meter {
  done: number;
  total: number;
  /** The bar's fill, 0 to 100. */
  percent: number;
}

/** The case's top-level tasks that are neither snoozed nor archived, and how many of them are done. */
export function dayMeter(tasks: readonly Task[], caseId: string | null): Meter {
  let done = 0;
  let total = 0;
  for (const t of tasks) {
    if (t.caseId !== caseId || !topLevel(t) || t.status === "snoozed" || t.status === "archived") continue;
    total++;
    if (t.status === "done") done++;
  }
  return { done, total, percent: Math.round((100 * done) / Math.max(1, total)) };
}

export interface AgendaItem {
  task: Task;
  time: string;
}

export interface Agenda {
  items: AgendaItem[];
  /** The clock now, "HH:MM". */
  now: string;
  /** Where the now-marker stands: before the item at this index (the length: after the last). */
  markerAt: number;
}

/**
 * Today's timed tasks of every case: top-level, neither snoozed nor archived, planned (else due)
 * on the local day of `now`; by their "HH:MM" as text. The marker stands before the first later one.
 */
export function dayAgenda(tasks: readonly Task[], now: Date): Agenda {
  const items: AgendaItem[] = [];
  for (const task of tasks) {
    if (task.parentId || task.status === "snoozed" || task.status === "archived" || !isOnDay(task, now)) continue;
    items.push({ task, time: timeLabel(task) as string });
  }
  items.sort((a, b) => (a.time < b.time ? -1 : a.time > b.time ? 1 : 0));
  const clock = hhmm(now);
  const later = items.findIndex((item) => item.time > clock);
  return { items, now: clock, markerAt: later < 0 ? items.length : later };
}

export const NOT_ON_CLOCK_MAX = 8;

/** The case's open top-level tasks with neither a planned nor a due time, the first eight in store order. */
export function notOnTheClock(tasks: readonly Task[], caseId: string | null): Task[] {
  const found: Task[] = [];
  for (const t of tasks) {
    if (found.length === NOT_ON_CLOCK_MAX) break;
    if (t.caseId === caseId && t.status === "open" && topLevel(t) && !t.plannedAt && !t.dueAt) found.push(t);
  }
  return found;
}

export interface BriefingContent {
  top: Task | null;
  rest: Task[];
  /** The top task's subtasks that are not archived, in subtask order. */
  steps: Task[];
  /** Top-level tasks that are not snoozed (done and archived ones count), and how many are done. */
  counted: number;
  done: number;
  /** The case's snoozed tasks when the setting shows them. */
  snoozed: Task[];
}

/** The briefing's content for the brief case at `now`, the tasks skipped in this showing left out. */
export function briefingContent(
  tasks: readonly Task[],
  caseId: string | null,
  skipped: ReadonlySet<string>,
  showSnoozed: boolean,
  now: Date,
): BriefingContent {
  const caseTasks = tasks.filter((t) => t.caseId === caseId);
  const [top = null, ...rest] = rankForBrief(caseTasks, now).filter((t) => !skipped.has(t.id));
  const steps = top ? subtasksInOrder(tasks, top.id).filter((t) => t.status !== "archived") : [];
  let counted = 0;
  let done = 0;
  for (const t of caseTasks) {
    if (!topLevel(t) || t.status === "snoozed") continue;
    counted++;
    if (t.status === "done") done++;
  }
  const snoozed = showSnoozed ? caseTasks.filter((t) => t.status === "snoozed") : [];
  return { top, rest, steps, counted, done, snoozed };
}

export const THEN_SHOWN = 5;

/** The line under the "Then" list, or null for none. */
export function briefingTail(content: Pick<BriefingContent, "top" | "rest" | "snoozed">, caseName: string | null): string | null {
  const { top, rest, snoozed } = content;
  if (top && rest.length === 0 && snoozed.length === 0) return "Nothing else ranked.";
  const more = rest.length > THEN_SHOWN ? `${rest.length - THEN_SHOWN} more` : "";
  const held = snoozed.length > 0 ? `${snoozed.length} snoozed` : "";
  if (!more && !held) return null;
  return [more, held].filter(Boolean).join(" · ") + (caseName !== null ? ` in ${caseName}` : "");
}
