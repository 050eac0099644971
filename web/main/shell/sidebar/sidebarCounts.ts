// The numbers beside the sidebar's entries, counted in one pass over the tasks.
import type { Task } from "../../data/records";
import { listedOpen } from "../../tasks/ordering";

export interface SidebarCounts {
  /** Per case: its open rows that are not headings (listed subtasks and suggestions included). */
  byCase: Map<string, number>;
  /** The active case's open rows that are neither headings nor suggestions, listed subtasks included. */
  brief: number;
  /** Snoozed rows of every case. */
  snoozed: number;
  /** Open suggestions of every case. */
  recent: number;
}

export function sidebarCounts(tasks: readonly Task[], activeCaseId: string): SidebarCounts {
  const byCase = new Map<string, number>();
  let brief = 0;
  let snoozed = 0;
  let recent = 0;
  const listed = listedOpen(tasks);
  for (const t of tasks) {
    if (t.status === "snoozed") snoozed++;
    if (t.status !== "open") continue;
    if (t.aiNew) recent++;
    if (t.kind === "heading" || !listed(t)) continue;
    byCase.set(t.caseId, (byCase.get(t.caseId) ?? 0) + 1);
    if (t.caseId === activeCaseId && !t.aiNew) brief++;
  }
  return { byCase, brief, snoozed, recent };
}
