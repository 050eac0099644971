import { describe, expect, it } from "vitest";
import type { Case, Task } from "../data/records";
import { makeTask as task } from "../../test/tasks";
import { buildBrief } from "./briefModel";

const NOW = new Date(2026, 2, 10, 9, 30);
const TASKS_CASE: Case = { id: "tasks", name: "Tasks", position: 0, updatedAt: "", keepPrivate: false };
const settings = { activeCaseId: "tasks", showSnoozedInBriefing: false, briefMax: 3 };

describe("buildBrief", () => {
  it.each<[string, Task[], Partial<typeof settings>, { rows: number; more: number; open: number; done: number; total: number; countLine: string }]>([
    ["an empty case", [], {}, { rows: 0, more: 0, open: 0, done: 0, total: 0, countLine: "Tasks is feeding this brief." }],
    ["a gone active case", [task("a")], { activeCaseId: "gone" }, { rows: 0, more: 0, open: 0, done: 0, total: 0, countLine: "Choose a case for your brief." }],
    [
      "five open, one done, a heading, a subtask, a snoozed task and another case's task",
      [
        ...["a", "b", "c", "d", "e"].map((id) => task(id)),
        task("done", { status: "done" }),
        task("h", { kind: "heading" }),
        task("sub", { parentId: "a" }),
        task("zz", { status: "snoozed" }),
        task("other", { caseId: "elsewhere" }),
      ],
      {},
      { rows: 3, more: 2, open: 5, done: 1, total: 6, countLine: "5 open in Tasks · 2 more" },
    ],
    ["everything fits", [task("a"), task("b")], { briefMax: 5 }, { rows: 2, more: 0, open: 2, done: 0, total: 2, countLine: "2 open in Tasks" }],
  ])("%s", (_, tasks, changes, want) => {
    const brief = buildBrief(tasks, [TASKS_CASE], { ...settings, ...changes }, NOW);
    expect({ ...brief, rows: brief.rows.length, snoozed: undefined }).toEqual({ ...want, snoozed: undefined });
  });

  it("lists the snoozed tasks of the case only when the setting shows them", () => {
    const tasks = [task("a"), task("s", { status: "snoozed" }), task("t", { status: "snoozed", caseId: "elsewhere" })];
    expect(buildBrief(tasks, [TASKS_CASE], settings, NOW).snoozed).toEqual([]);
    expect(buildBrief(tasks, [TASKS_CASE], { ...settings, showSnoozedInBriefing: true }, NOW).snoozed.map((t) => t.id)).toEqual(["s"]);
  });
});
