// The lines the task list draws, section by section: a heading, the moving hint, either the
// "hidden" line or the tasks with their open subtasks, and the section's own add line. Both ways of
// drawing the list (every line, or only those near the viewport) take them from here. Pure.
import type { Task } from "../data/records";
import type { SectionRun } from "../tasks/ordering";

export type ListLine =
  | { kind: "row"; key: string; task: Task; asSubtask: boolean }
  | { kind: "moving-hint"; key: string }
  | { kind: "hidden"; key: string; heading: Task; count: number }
  | { kind: "add-to-section"; key: string; heading: Task };

export interface ListBlock {
  key: string;
  moving: boolean;
  shut: boolean;
  lines: ListLine[];
}

/** From this many lines on, only the lines near the viewport are drawn (each drawn row costs about a millisecond here). */
export const WINDOWED_FROM = 300;

export function listBlocks(
  sections: readonly SectionRun[],
  openSubtasks: ReadonlyMap<string, readonly Task[]>,
  caseId: string,
  movingId: string | null,
  hidden: ReadonlySet<string>,
): ListBlock[] {
  return sections.map(({ heading, tasks }) => {
    const moving = heading !== null && movingId === heading.id;
    const shut = heading !== null && hidden.has(heading.id);
    const lines: ListLine[] = [];
    if (heading) lines.push({ kind: "row", key: heading.id, task: heading, asSubtask: false });
    if (heading && moving) lines.push({ kind: "moving-hint", key: `moving:${heading.id}` });
    if (heading && shut) lines.push({ kind: "hidden", key: `hidden:${heading.id}`, heading, count: tasks.length });
    else
      for (const task of tasks) {
        lines.push({ kind: "row", key: task.id, task, asSubtask: false });
        for (const sub of openSubtasks.get(task.id) ?? [])
          if (sub.caseId === caseId) lines.push({ kind: "row", key: sub.id, task: sub, asSubtask: true });
      }
    if (heading) lines.push({ kind: "add-to-section", key: `add:${heading.id}`, heading });
    return { key: heading?.id ?? "loose", moving, shut, lines };
  });
}

/** The number of lines over all blocks. */
export const lineCount = (blocks: readonly ListBlock[]): number => blocks.reduce((n, b) => n + b.lines.length, 0);
