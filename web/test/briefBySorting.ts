// The brief's rows as they were first built: every open task scored into its own object, the whole
// list sorted, then walked. The one-pass ranking must answer exactly this; tests and the ranking
// bench compare against it.
import { nextPlannedTask, rankForBrief, type RankableTask } from "../main/brief/ranking";

export function briefRowsBySorting<T extends RankableTask>(tasks: readonly T[], now: Date, max: number): T[] {
  if (max <= 0) return [];
  const ranked = rankForBrief(tasks, now);
  const rows: T[] = [];
  const taken = new Set<T>();
  const take = (task: T | null) => {
    if (task && !taken.has(task) && rows.length < max) {
      taken.add(task);
      rows.push(task);
    }
  };
  take(nextPlannedTask(ranked, now));
  for (const task of ranked) if (task.briefPinned) take(task);
  for (const task of ranked) take(task);
  return rows;
}
