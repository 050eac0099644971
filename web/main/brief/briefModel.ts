// What the Brief shows, computed from the store's lists and the settings: the rows, the counts of
// its rule and its closing line. Pure: the Brief screen only draws what this answers. The ranking
// and the counts come from one pass over the tasks, kept per list and case (the store replaces its
// list on every change), so drawing the same Brief again ranks and counts nothing again.
import type { Case, Task } from "../data/records";
import type { AppSettings } from "../data/settings";
import { caseBrief } from "./ranking";

export type BriefSettings = Pick<AppSettings, "activeCaseId" | "showSnoozedInBriefing" | "briefMax">;

export interface BriefModel {
  /** The chosen rows: the headline first, then the rest. */
  rows: Task[];
  /** Open tasks of the case that the brief leaves out. */
  more: number;
  /** Every open task of the case. */
  open: number;
  /** The case's snoozed tasks when the setting shows them, else none. */
  snoozed: Task[];
  /** Done and counted tasks for the rule's "{done} of {total} done" (top-level, no headings, not snoozed). */
  done: number;
  total: number;
  /** The line beside the Begin button. */
  countLine: string;
}

export function buildBrief(tasks: readonly Task[], cases: readonly Case[], settings: BriefSettings, now: Date): BriefModel {
  const { activeCaseId, showSnoozedInBriefing, briefMax } = settings;
  const brief = caseBrief(tasks, activeCaseId, briefMax, now);
  const { rows, ranked: open, done, total } = brief;
  const more = Math.max(0, open - rows.length);
  const snoozed = showSnoozedInBriefing ? brief.snoozed : [];
  const activeCase = cases.find((c) => c.id === activeCaseId);

  let countLine: string;
  if (!activeCase) countLine = "Choose a case for your brief.";
  else if (rows.length > 0) countLine = `${open} open in ${activeCase.name}${more > 0 ? ` · ${more} more` : ""}`;
  else countLine = `${activeCase.name} is feeding this brief.`;

  return { rows, more, open, snoozed, done, total, countLine };
}
