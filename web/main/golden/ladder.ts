// What the case workspace derives from the store at each drawing, apart from the page: the ranked
// ladder's tiers, the one chip a row shows, and the Now card's "why" line.
import { rankTasks } from "../brief/ranking";
import type { Task } from "../data/records";
import { markText } from "../taskrow/rowLogic";
import { timeLabel } from "../dates/planned";

export type TierKey = "now" | "next" | "then" | "later";
export type RowSize = "next" | "then" | "later";

export interface TierSpec {
  key: TierKey;
  label: string;
  /** How many tasks it takes; null: all the rest. */
  takes: number | null;
}

export const LADDER_TIERS: readonly TierSpec[] = [
  { key: "now", label: "Now", takes: 1 },
  { key: "next", label: "Next", takes: 2 },
  { key: "then", label: "Then", takes: 5 },
  { key: "later", label: "Later", takes: null },
];

/** A Later tier longer than this folds away behind one button. */
export const LATER_COLLAPSE_ABOVE = 8;

export interface Tier extends TierSpec {
  tasks: Task[];
}

/** The open tasks ranked (suggestions included) and dealt out in tier order; all four tiers, empty ones too. */
export function ladderTiers(open: readonly Task[], now: Date): Tier[] {
  const ranked = rankTasks(open, now);
  let from = 0;
  return LADDER_TIERS.map((spec) => {
    const to = spec.takes === null ? ranked.length : from + spec.takes;
    const tasks = ranked.slice(from, to);
    from = Math.min(ranked.length, to);
    return { ...spec, tasks };
  });
}

export const laterCollapsible = (tier: Tier): boolean => tier.key === "later" && tier.tasks.length > LATER_COLLAPSE_ABOVE;

export interface StepCount {
  done: number;
  total: number;
}

export type ChipKind = "keep" | "pending" | "failed" | "time" | "steps" | "flag" | "section";
export interface Chip {
  kind: ChipKind;
  text: string;
}

/** The one chip a row shows, the first that applies; null for none. `steps` counts the non-archived subtasks. */
export function chipFor(task: Task, sectionName: string | null, steps: StepCount | undefined): Chip | null {
  if (task.aiNew) return { kind: "keep", text: "Keep" };
  if (task.structuring === "running") return { kind: "pending", text: "Filling in…" };
  if (task.structuring === "failed") return { kind: "failed", text: "Could not fill in" };
  const time = timeLabel(task);
  if (time) return { kind: "time", text: time };
  if (steps && steps.total > 0) return { kind: "steps", text: `${steps.done} of ${steps.total}` };
  if (task.flag > 0) return { kind: "flag", text: markText(task.flag) };
  if (sectionName) return { kind: "section", text: sectionName };
  return null;
}

export const NO_NOTE_WHY = "Highest ranked in this case right now.";

/** The first sentence of a note: up to the first white space after a full stop (the whole note without one). */
export function firstSentence(note: string): string {
  const end = /\.\s/.exec(note);
  return end ? note.slice(0, end.index + 1) : note;
}

/** The Now card's "why": the mark (0 for none) and the note's first sentence, or the stock line. */
export function nowWhy(task: Pick<Task, "flag" | "notes">): { mark: string; text: string } {
  return { mark: markText(task.flag), text: task.notes ? firstSentence(task.notes) : NO_NOTE_WHY };
}
