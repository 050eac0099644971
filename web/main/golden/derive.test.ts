// The golden layout's pure rules: the ladder, the chip, the Now card's line, the day block and the
// cases it works on, and the briefing's tail line.
import { describe, expect, it } from "vitest";
import { makeTask as task } from "../../test/tasks";
import type { Case } from "../data/records";
import { briefCaseOf, briefingContent, briefingTail, dayAgenda, dayMeter, notOnTheClock, paneCounts, shownCaseId } from "./context";
import { chipFor, ladderTiers, laterCollapsible, nowWhy } from "./ladder";

const NOW = new Date(2026, 2, 10, 13, 5);
const at = (h: number, m = 0, dayOffset = 0) => new Date(2026, 2, 10 + dayOffset, h, m).toISOString();
const many = (n: number) => Array.from({ length: n }, (_, i) => task(`t${i}`, { urgency: 90 - i }));
const sizes = (n: number, extra = [] as ReturnType<typeof task>[]) =>
  ladderTiers([...many(n), ...extra], NOW).map((tier) => [tier.key, tier.tasks.length]);

describe("ladder", () => {
  it.each([
    [9, [["now", 1], ["next", 2], ["then", 5], ["later", 1]]],
    [17, [["now", 1], ["next", 2], ["then", 5], ["later", 9]]],
    [3, [["now", 1], ["next", 2], ["then", 0], ["later", 0]]],
    [0, [["now", 0], ["next", 0], ["then", 0], ["later", 0]]],
  ])("deals %i open tasks into the tiers", (n, expected) => {
    expect(sizes(n)).toEqual(expected);
  });

  it("collapses Later only above eight", () => {
    expect(laterCollapsible(ladderTiers(many(16), NOW)[3])).toBe(false);
    expect(laterCollapsible(ladderTiers(many(17), NOW)[3])).toBe(true);
  });

  it("ranks a suggestion like any task and leaves out headings, subtasks and other states", () => {
    const extra = [
      task("sugg", { aiNew: true, urgency: 100, importance: 100 }),
      task("h", { kind: "heading" }),
      task("sub", { parentId: "t0" }),
      task("done", { status: "done" }),
    ];
    const tiers = ladderTiers([...many(2), ...extra], NOW);
    expect(tiers.map((tier) => tier.tasks.map((x) => x.id))).toEqual([["sugg"], ["t0", "t1"], [], []]);
  });
});

describe("status chip", () => {
  const two = { done: 1, total: 2 };
  it.each([
    ["a suggestion before everything", task("a", { aiNew: true, structuring: "running", dueAt: at(9), flag: 2 }), two, "Errands", ["keep", "Keep"]],
    ["filling in", task("a", { structuring: "running", dueAt: at(9) }), two, null, ["pending", "Filling in…"]],
    ["could not fill in", task("a", { structuring: "failed", dueAt: at(9) }), two, null, ["failed", "Could not fill in"]],
    ["the due time before the steps", task("a", { dueAt: at(9, 30), flag: 3 }), two, "Errands", ["time", "09:30"]],
    ["the planned time before the due time", task("a", { plannedAt: at(14), dueAt: at(9) }), undefined, null, ["time", "14:00"]],
    ["steps before the mark", task("a", { flag: 3 }), two, "Errands", ["steps", "1 of 2"]],
    ["the mark before the section", task("a", { flag: 2 }), { done: 0, total: 0 }, "Errands", ["flag", "!!"]],
    ["the section", task("a"), undefined, "Errands", ["section", "Errands"]],
  ])("%s", (_, t, steps, section, expected) => {
    const chip = chipFor(t, section, steps);
    expect([chip!.kind, chip!.text]).toEqual(expected);
  });
  it("shows none for a plain task", () => expect(chipFor(task("a"), null, undefined)).toBeNull());
});

describe("Now card", () => {
  it.each([
    [undefined, 0, "", "Highest ranked in this case right now."],
    ["Call the bank. Ask for the form.", 2, "!!", "Call the bank."],
    ["v1.2 is out.\nShip it", 0, "", "v1.2 is out."],
    ["No full stop here", 1, "!", "No full stop here"],
  ])("says why from the note %j", (notes, flag, mark, text) => {
    expect(nowWhy({ notes, flag })).toEqual({ mark, text });
  });
});

describe("day block", () => {
  const cases: Case[] = ["tasks", "work"].map((id, position) => ({ id, name: id.toUpperCase(), position, updatedAt: "", keepPrivate: false }));

  it("orders the day's items of every case by time and puts the marker before the first later one", () => {
    const tasks = [
      task("evening", { caseId: "work", plannedAt: at(18, 30) }),
      task("morning", { plannedAt: at(8) }),
      task("noon", { caseId: "home", dueAt: at(12) }),
      task("planned-wins", { plannedAt: at(7), dueAt: at(20) }),
      task("tomorrow", { plannedAt: at(9, 0, 1) }),
      task("snoozed", { plannedAt: at(10), status: "snoozed" }),
      task("archived", { plannedAt: at(10), status: "archived" }),
      task("sub", { plannedAt: at(10), parentId: "morning" }),
      task("done", { plannedAt: at(11), status: "done" }),
    ];
    const agenda = dayAgenda(tasks, NOW);
    expect(agenda.items.map((i) => [i.task.id, i.time])).toEqual([
      ["planned-wins", "07:00"], ["morning", "08:00"], ["done", "11:00"], ["noon", "12:00"], ["evening", "18:30"],
    ]);
    expect([agenda.now, agenda.markerAt]).toEqual(["13:05", 4]);
    expect(dayAgenda(tasks.slice(1, 3), NOW).markerAt).toBe(2);
    expect(dayAgenda([], NOW)).toEqual({ items: [], now: "13:05", markerAt: 0 });
  });

  it("meters the brief case's top-level tasks that are neither snoozed nor archived", () => {
    const tasks = [
      task("a", { status: "done" }),
      task("b"),
      task("c"),
      task("s", { status: "snoozed" }),
      task("r", { status: "archived" }),
      task("h", { kind: "heading" }),
      task("sub", { parentId: "b", status: "done" }),
      task("w", { caseId: "work", status: "done" }),
    ];
    expect(dayMeter(tasks, "tasks")).toEqual({ done: 1, total: 3, percent: 33 });
    expect(dayMeter([], null)).toEqual({ done: 0, total: 0, percent: 0 });
  });

  it("finds the brief case and the shown case", () => {
    expect(briefCaseOf(cases, "work")?.id).toBe("work");
    expect(briefCaseOf(cases, "gone")?.id).toBe("tasks");
    expect(briefCaseOf([], "work")).toBeNull();
    expect(shownCaseId({ kind: "case", id: "work" }, cases[0])).toBe("work");
    expect(shownCaseId({ kind: "snoozed" }, cases[1])).toBe("work");
    expect(shownCaseId({ kind: "settings" }, null)).toBe("tasks");
  });

  it("lists the first eight tasks without a time and counts the cases and jumps", () => {
    const timeless = Array.from({ length: 10 }, (_, i) => task(`n${i}`));
    const tasks = [task("timed", { dueAt: at(9) }), task("h", { kind: "heading" }), ...timeless, task("sugg", { aiNew: true, caseId: "work" }), task("z", { status: "snoozed" })];
    expect(notOnTheClock(tasks, "tasks").map((t) => t.id)).toEqual(timeless.slice(0, 8).map((t) => t.id));
    const counts = paneCounts(tasks);
    expect([counts.byCase.get("tasks"), counts.byCase.get("work"), counts.snoozed, counts.suggestions]).toEqual([11, 1, 1, 1]);
  });
});

describe("briefing", () => {
  const ranked = (n: number) => Array.from({ length: n }, (_, i) => task(`r${i}`, { urgency: 90 - i }));

  it("skips, lists steps and counts done among the top-level tasks that are not snoozed", () => {
    const tasks = [
      ...ranked(3),
      task("st1", { parentId: "r1", sortOrder: 20 }),
      task("st0", { parentId: "r1", sortOrder: 10, status: "done" }),
      task("sta", { parentId: "r1", status: "archived" }),
      task("d", { status: "done" }),
      task("arch", { status: "archived" }),
      task("zz", { status: "snoozed" }),
      task("sugg", { aiNew: true, urgency: 100 }),
    ];
    const content = briefingContent(tasks, "tasks", new Set(["r0"]), true, NOW);
    expect([content.top?.id, content.rest.map((t) => t.id), content.steps.map((t) => t.id)]).toEqual(["r1", ["r2"], ["st0", "st1"]]);
    expect([content.done, content.counted, content.snoozed.map((t) => t.id)]).toEqual([1, 6, ["zz"]]);
    expect(briefingContent(tasks, "tasks", new Set(["r0", "r1", "r2"]), false, NOW).top).toBeNull();
  });

  it.each([
    ["nothing more", 1, 0, "Nothing else ranked."],
    ["two snoozed and three more ranked", 4, 2, "2 snoozed in Home"],
    ["eight more ranked", 9, 0, "3 more in Home"],
    ["eight more and one snoozed", 9, 1, "3 more · 1 snoozed in Home"],
    ["four more ranked", 5, 0, null],
    ["no top task", 0, 0, null],
  ])("says under the list: %s", (_, rankedCount, snoozedCount, line) => {
    const all = ranked(rankedCount);
    const content = { top: all[0] ?? null, rest: all.slice(1), snoozed: ranked(snoozedCount) };
    expect(briefingTail(content, "Home")).toBe(line);
  });

  it("leaves the case out of the line when there is no brief case", () => {
    expect(briefingTail({ top: null, rest: [], snoozed: ranked(2) }, null)).toBe("2 snoozed");
  });
});
