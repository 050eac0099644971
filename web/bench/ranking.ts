// `make bench` figures of the brief's ranking at 10,000 tasks of one case, run in Node (npx vite-node
// bench/ranking.ts): the one-pass brief against scoring and sorting every task (how the brief was
// first built), in one run. Cold: a list seen for the first time (times read, nothing kept); warm:
// the same list drawn again. Prints one JSON object.
import { briefRowsBySorting } from "../test/briefBySorting";
import type { Task } from "../main/data/records";
import { caseBrief, hiddenCount } from "../main/brief/ranking";

const TASKS = 10_000;
const RUNS = 41;
const NOW = new Date("2026-03-10T12:00:00.000Z");
const DAY = 86_400_000;

function tasksOf(seed: number): Task[] {
  return Array.from({ length: TASKS }, (_, i) => {
    const n = (i * 7919 + seed * 104_729) % 1_000_003;
    return {
      id: `t${seed}-${i}`, title: `Task number ${i}`, category: "other", urgency: n % 101, importance: (n * 7) % 101,
      status: n % 9 === 0 ? "done" : "open", checkinCount: 0, calendarBound: false, source: "manual",
      createdAt: "2026-03-01T09:00:00.000Z", updatedAt: "2026-03-01T09:00:00.000Z", caseId: "tasks",
      flag: n % 13 === 0 ? 2 : 0, structuring: "none", aiNew: n % 17 === 0, sortOrder: null, parentId: null, kind: "task",
      briefPinned: n % 211 === 0, keepPrivate: false,
      dueAt: n % 3 === 0 ? new Date(NOW.getTime() + ((n % 60) - 10) * DAY).toISOString() : undefined,
      plannedAt: n % 29 === 0 ? new Date(NOW.getTime() + (n % 300) * 60_000).toISOString() : undefined,
    } as Task;
  });
}

// What the Brief computes per drawing, both ways: the rows, and the count of the case's ranked tasks.
const sorting = (tasks: readonly Task[]) => {
  const ofCase = tasks.filter((t) => t.caseId === "tasks");
  const rows = briefRowsBySorting(ofCase, NOW, 3);
  return rows.length + hiddenCount(ofCase, 0);
};
const onePass = (tasks: readonly Task[]) => {
  const brief = caseBrief(tasks, "tasks", 3, NOW);
  return brief.rows.length + brief.ranked;
};

function median(run: (i: number) => void): number {
  const ms: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    const start = performance.now();
    run(i);
    ms.push(performance.now() - start);
  }
  ms.sort((a, b) => a - b);
  return ms[Math.floor(RUNS / 2)];
}

const lists = Array.from({ length: 2 * RUNS + 2 }, (_, i) => tasksOf(i));
const same = tasksOf(999);
// Both ways see every list once before timing; then alternate, each on lists it has not seen.
let sink = 0;
sink += sorting(lists[0]) + onePass(lists[1]);
const result = {
  tasks: TASKS,
  sorting: { cold: median((i) => (sink += sorting(lists[2 + 2 * i]))), warm: median(() => (sink += sorting(same))) },
  onePass: { cold: median((i) => (sink += onePass(lists[3 + 2 * i]))), warm: median(() => (sink += onePass(same))) },
};
if (sink === 0) throw new Error("nothing ranked");
console.log(JSON.stringify(result));
