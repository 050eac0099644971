// The matrix: quadrants by score at the threshold, the scores a drop gives, and which of a case's
// tasks are cards.
import { expect, it } from "vitest";
import { makeTask as task } from "../../test/tasks";
import { matrixCards, QUADRANTS, quadrantOf, quadrantScores } from "./matrixLogic";

it.each([
  [50, 50, "do-now"],
  [49, 50, "schedule"],
  [50, 49, "defer-outsource"],
  [49, 49, "drop"],
  [100, 0, "defer-outsource"],
  [0, 100, "schedule"],
])("urgency %i and importance %i are %s", (urgency, importance, quadrant) => {
  expect(quadrantOf({ urgency, importance })).toBe(quadrant);
});

it("gives each quadrant's drop scores, which land back in that quadrant", () => {
  expect(QUADRANTS.map((q) => [q.id, q.label, quadrantScores(q.id)])).toEqual([
    ["do-now", "Do-now", { urgency: 85, importance: 85 }],
    ["schedule", "Schedule", { urgency: 25, importance: 85 }],
    ["defer-outsource", "Defer-Outsource", { urgency: 85, importance: 25 }],
    ["drop", "Drop", { urgency: 15, importance: 15 }],
  ]);
  expect(QUADRANTS.every((q) => quadrantOf(quadrantScores(q.id)) === q.id)).toBe(true);
});

it("moves open top-level tasks of the case and fades its snoozed ones, subtasks included, in store order", () => {
  const tasks = [
    task("open"),
    task("heading", { kind: "heading" }),
    task("sub", { parentId: "open" }),
    task("snoozed sub", { parentId: "open", status: "snoozed" }),
    task("done", { status: "done" }),
    task("other", { caseId: "work" }),
    task("snoozed"),
  ];
  tasks[6].status = "snoozed";
  const { movable, faded } = matrixCards(tasks, "tasks");
  expect([movable.map((t) => t.id), faded.map((t) => t.id)]).toEqual([["open"], ["snoozed sub", "snoozed"]]);
});
