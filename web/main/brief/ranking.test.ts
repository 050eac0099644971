import { afterEach, describe, expect, it } from "vitest";
import { EMPTY_BRIEF_MESSAGES, emptyBriefMessage, greetingFor } from "./briefTexts";
import { briefRowsBySorting } from "../../test/briefBySorting";
import type { Task } from "../data/records";
import {
  briefProgress, caseBrief, dueUrgency, effectiveScores, hiddenCount, isUnscored, marksForScore, nextPlannedTask, pickBriefRows,
  rankForBrief, rankTasks, taskScore,
} from "./ranking";
import { makeTask as task } from "../../test/tasks";

const NOW = new Date("2026-03-10T12:00:00.000Z");
const HOUR = 3_600_000;
const at = (ms: number) => new Date(NOW.getTime() + ms).toISOString();
const ids = (tasks: { id: string }[]) => tasks.map((t) => t.id);

const savedTz = process.env.TZ;
afterEach(() => {
  process.env.TZ = savedTz;
});

describe("scores", () => {
  it.each([
    ["defaults", {}, 50.5],
    ["urgency 55, importance 45", { urgency: 55, importance: 45 }, 49.5],
    ["flag 3 lifts low scores to its preset", { urgency: 10, importance: 10, flag: 3 }, 90],
    ["flag 0 leaves low scores alone", { urgency: 10, importance: 10, flag: 0 }, 10],
    ["a flag never lowers a higher score", { urgency: 100, importance: 100, flag: 1 }, 100],
    ["flag 2", { urgency: 0, importance: 0, flag: 2 }, 75],
    ["flag 1", { urgency: 0, importance: 0, flag: 1 }, 60],
  ])("%s", (_, changes, score) => {
    expect(taskScore(task("a", changes), NOW)).toBeCloseTo(score, 10);
  });

  it.each([
    ["overdue by a day", -24 * HOUR, 100],
    ["due right now", 0, 100],
    ["due in 12 hours", 12 * HOUR, 92],
    ["due in exactly 1 day", 24 * HOUR, 92],
    ["due in 1 day and a minute", 24 * HOUR + 60_000, 84],
    ["due in 2 days", 48 * HOUR, 84],
    ["due in 7 days", 7 * 24 * HOUR, 72],
    ["due in 14 days", 14 * 24 * HOUR, 62],
    ["due in 30 days", 30 * 24 * HOUR, 52],
    ["due in 40 days", 40 * 24 * HOUR, 45],
  ])("due-date urgency: %s", (_, offset, urgency) => {
    expect(dueUrgency(at(offset), NOW)).toBe(urgency);
  });

  it("raises urgency by the due date only upwards; an unreadable date counts as 45", () => {
    expect(effectiveScores(task("a", { urgency: 70, dueAt: at(40 * 24 * HOUR) }), NOW).urgency).toBe(70);
    expect(effectiveScores(task("a", { urgency: 10, dueAt: at(40 * 24 * HOUR) }), NOW).urgency).toBe(45);
    expect(effectiveScores(task("a", { urgency: 10, dueAt: "someday" }), NOW).urgency).toBe(45);
    expect(effectiveScores(task("a", { urgency: 10, dueAt: at(12 * HOUR) }), NOW)).toEqual({ urgency: 92, importance: 55 });
  });

  it("counts fractional days across a daylight-saving change by elapsed time", () => {
    process.env.TZ = "Europe/Berlin";
    // The clocks go forward on 29 March 2026: 23 hours of wall time between the two 00:30s.
    const now = new Date(2026, 2, 29, 0, 30);
    const nextDayLocal = new Date(2026, 2, 30, 0, 30);
    expect(nextDayLocal.getTime() - now.getTime()).toBe(23 * HOUR);
    expect(dueUrgency(nextDayLocal.toISOString(), now)).toBe(92);
    expect(dueUrgency(new Date(2026, 2, 31, 1, 30).toISOString(), now)).toBe(84);
  });

  it("marks and the unscored test", () => {
    expect([84.9, 85, 70, 69.9, 55, 54.9].map(marksForScore)).toEqual([2, 3, 2, 1, 1, 0]);
    expect(isUnscored(task("a"))).toBe(true);
    expect(isUnscored(task("a", { flag: 1 }))).toBe(false);
    expect(isUnscored(task("a", { dueAt: at(HOUR) }))).toBe(false);
    expect(isUnscored(task("a", { urgency: 46 }))).toBe(false);
  });
});

describe("ranking", () => {
  it("keeps open top-level tasks, highest score first, ties in input order", () => {
    const tasks = [
      task("low", { urgency: 10, importance: 10 }),
      task("tie1"),
      task("done", { status: "done", urgency: 100, importance: 100 }),
      task("heading", { kind: "heading", urgency: 100 }),
      task("sub", { parentId: "tie1", urgency: 100 }),
      task("snoozed", { status: "snoozed", urgency: 100 }),
      task("archived", { status: "archived", urgency: 100 }),
      task("tie2"),
      task("due", { dueAt: at(-HOUR) }),
      task("ai", { aiNew: true, flag: 3 }),
    ];
    expect(ids(rankTasks(tasks, NOW))).toEqual(["ai", "due", "tie1", "tie2", "low"]);
    expect(ids(rankForBrief(tasks, NOW))).toEqual(["due", "tie1", "tie2", "low"]);
  });
});

describe("brief rows", () => {
  it.each([
    ["2 h 59 min ahead leads", 2 * HOUR + 59 * 60_000, "planned"],
    ["exactly 3 h ahead leads", 3 * HOUR, "planned"],
    ["3 h 1 min ahead does not", 3 * HOUR + 60_000, "top"],
    ["10 min ago does not", -10 * 60_000, "top"],
  ])("a planned task %s", (_, offset, first) => {
    const tasks = [task("top", { flag: 3 }), task("planned", { urgency: 0, importance: 0, plannedAt: at(offset) })];
    expect(pickBriefRows(tasks, NOW, 3)[0].id).toBe(first);
  });

  it("orders the next planned task, then pinned tasks, then the rest, without repeats", () => {
    const tasks = [
      task("a", { flag: 3 }),
      task("b", { flag: 2 }),
      task("pinLow", { urgency: 0, importance: 0, briefPinned: true }),
      task("plannedLater", { plannedAt: at(2 * HOUR), urgency: 0, importance: 0 }),
      task("plannedSoon", { plannedAt: at(HOUR), urgency: 1, importance: 0, briefPinned: true }),
      task("c", { flag: 1 }),
      task("doneSoon", { status: "done", plannedAt: at(30 * 60_000) }),
      task("aiPinned", { aiNew: true, briefPinned: true }),
    ];
    expect(ids(pickBriefRows(tasks, NOW, 10))).toEqual(["plannedSoon", "pinLow", "a", "b", "c", "plannedLater"]);
    expect(ids(pickBriefRows(tasks, NOW, 2))).toEqual(["plannedSoon", "pinLow"]);
    expect(pickBriefRows(tasks, NOW, 0)).toEqual([]);
    expect(pickBriefRows(tasks, NOW, -1)).toEqual([]);
  });

  it("picks the earliest of several planned tasks, the first of equal times", () => {
    const tasks = [task("x", { plannedAt: at(HOUR) }), task("y", { plannedAt: at(HOUR) }), task("z", { plannedAt: at(HOUR / 2) })];
    expect(nextPlannedTask(tasks, NOW)?.id).toBe("z");
    expect(nextPlannedTask(tasks.slice(0, 2), NOW)?.id).toBe("x");
    expect(nextPlannedTask([task("bad", { plannedAt: "not a date" })], NOW)).toBeNull();
  });

  it("counts what the brief leaves out", () => {
    const seven = Array.from({ length: 7 }, (_, i) => task(`t${i}`));
    const rows = pickBriefRows(seven, NOW, 3);
    expect(rows).toHaveLength(3);
    expect(hiddenCount(seven, rows.length)).toBe(4);
    expect(hiddenCount(seven, 0)).toBe(7);
    expect(hiddenCount(seven.slice(0, 2), 3)).toBe(0);
  });

  it("lets private tasks into the brief like any other: privacy only keeps them from the AI", () => {
    const tasks = [task("private", { keepPrivate: true, flag: 3 }), task("plain")];
    expect(ids(pickBriefRows(tasks, NOW, 3))).toEqual(["private", "plain"]);
  });
});

describe("the one-pass brief", () => {
  // A small deterministic generator, so a failing case can be replayed.
  function random(seed: number) {
    let state = seed >>> 0;
    const next = () => {
      state = (state + 0x6d2b79f5) >>> 0;
      let t = state;
      t = Math.imul(t ^ (t >>> 15), t | 1);
      t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
      return ((t ^ (t >>> 14)) >>> 0) / 4_294_967_296;
    };
    const int = (n: number) => Math.floor(next() * n);
    const pick = <T,>(items: readonly T[]): T => items[int(items.length)];
    return { next, int, pick };
  }

  const DAY = 24 * HOUR;
  // Due and planned times that sit on, just before and just after the bands' and window's edges.
  const edges = [0, 1, -1, DAY, DAY + 1, 2 * DAY, 7 * DAY - 1, 14 * DAY, 30 * DAY, 30 * DAY + 1, 3 * HOUR, 3 * HOUR + 1];

  function randomTasks(r: ReturnType<typeof random>, count: number): Task[] {
    return Array.from({ length: count }, (_, i) => {
      const offset = () => r.pick([1, -1]) * (r.next() < 0.5 ? r.pick(edges) : r.int(40 * DAY));
      const dueAt = r.pick([undefined, undefined, at(offset()), "2026-03-12", "2026-02-30", "soon"]);
      return task(`t${i}`, {
        // Few distinct values, so equal scores (and the order of ties) come up often.
        urgency: r.pick([0, 45, 45, 60, 90, 100]),
        importance: r.pick([0, 55, 55, 75, 100]),
        flag: r.pick([0, 0, 0, 1, 2, 3]),
        status: r.pick(["open", "open", "open", "done", "snoozed", "archived"] as const),
        kind: r.next() < 0.05 ? "heading" : "task",
        parentId: r.next() < 0.05 ? "t0" : null,
        aiNew: r.next() < 0.1,
        briefPinned: r.next() < 0.15,
        caseId: r.pick(["tasks", "tasks", "work"]),
        dueAt,
        // Often the same few times, so planned tasks tie on their time as well.
        plannedAt: r.next() < 0.3 ? r.pick([at(HOUR), at(HOUR), at(3 * HOUR), at(offset()), "later"]) : undefined,
      });
    });
  }

  it("answers what scoring and sorting every task answers, for any tasks, case, size and instant", () => {
    const r = random(25);
    for (let round = 0; round < 400; round++) {
      const tasks = randomTasks(r, r.int(60));
      const max = r.int(12) - 1;
      const caseId = r.pick(["tasks", "work", "none"]);
      const ofCase = tasks.filter((t) => t.caseId === caseId);
      // The same list asked at later instants: a kept answer must never outlive its instant.
      let now = NOW.getTime() + r.pick([0, 0, r.int(DAY)]);
      for (let ask = 0; ask < 4; ask++) {
        const when = new Date(now);
        const expected = briefRowsBySorting(ofCase, when, max);
        expect(ids(pickBriefRows(ofCase, when, max))).toEqual(ids(expected));
        const brief = caseBrief(tasks, caseId, max, when);
        expect(ids(brief.rows)).toEqual(ids(expected));
        expect(brief.ranked).toBe(hiddenCount(ofCase, 0));
        // The case's counts come from the same pass.
        expect(ids(brief.snoozed)).toEqual(ids(ofCase.filter((t) => t.status === "snoozed")));
        expect({ done: brief.done, total: brief.total }).toEqual(briefProgress(ofCase));
        // Next: a moment later, or exactly on an edge some task's time makes.
        const due = tasks.find((t) => t.dueAt?.endsWith("Z"));
        now = due && r.next() < 0.5 ? Date.parse(due.dueAt!) - r.pick([0, 1, 2, 7, 14, 30]) * DAY : now + r.int(2 * HOUR);
      }
    }
  });

  it("reuses the answer for the same tasks, case and size, and ranks afresh for another", () => {
    const tasks = [task("a", { flag: 3 }), task("b", { caseId: "work" }), task("c")];
    const first = caseBrief(tasks, "tasks", 3, NOW);
    expect(ids(first.rows)).toEqual(["a", "c"]);
    expect(caseBrief(tasks, "tasks", 3, new Date(NOW.getTime() + HOUR))).toBe(first);
    expect(ids(caseBrief(tasks, "tasks", 1, NOW).rows)).toEqual(["a"]);
    expect(ids(caseBrief(tasks, "work", 3, NOW).rows)).toEqual(["b"]);
    expect(ids(caseBrief([...tasks, task("d", { flag: 3, urgency: 100 })], "tasks", 3, NOW).rows)).toEqual(["d", "a", "c"]);
  });

  it("ranks afresh once a due date moves into a nearer band", () => {
    const tasks = [task("soon", { importance: 100, dueAt: at(2 * DAY + HOUR) }), task("flagged", { flag: 3 })];
    expect(ids(caseBrief(tasks, "tasks", 1, NOW).rows)).toEqual(["flagged"]);
    // An hour later the due date is 2 days away: urgency 84 (score 92.8) outranks the flag's 90.
    expect(ids(caseBrief(tasks, "tasks", 1, new Date(NOW.getTime() + HOUR - 1)).rows)).toEqual(["flagged"]);
    expect(ids(caseBrief(tasks, "tasks", 1, new Date(NOW.getTime() + HOUR)).rows)).toEqual(["soon"]);
  });
});

describe("texts", () => {
  it.each([
    [11, 59, "Good morning"],
    [12, 0, "Good afternoon"],
    [16, 59, "Good afternoon"],
    [17, 0, "Good evening"],
    [0, 0, "Good morning"],
  ])("greets at %i:%i local time", (h, m, greeting) => {
    process.env.TZ = "America/New_York";
    expect(greetingFor(new Date(2026, 2, 8, h, m))).toBe(greeting);
  });

  it.each(["UTC", "Europe/Berlin", "America/New_York", "Pacific/Kiritimati", "Pacific/Pago_Pago"])(
    "changes the empty message at local midnight and repeats it weekly (%s)",
    (tz) => {
      process.env.TZ = tz;
      // Spans the spring and autumn clock changes of both hemispheres' zones above.
      for (const start of [new Date(2026, 2, 5), new Date(2026, 9, 20), new Date(2026, 10, 29)]) {
        const seen: string[] = [];
        for (let d = 0; d < 14; d++) {
          const morning = new Date(start.getFullYear(), start.getMonth(), start.getDate() + d, 0, 0, 0, 1);
          const lateNight = new Date(start.getFullYear(), start.getMonth(), start.getDate() + d, 23, 59, 59, 999);
          const message = emptyBriefMessage(morning);
          expect(emptyBriefMessage(lateNight)).toEqual(message);
          seen.push(message.headline);
        }
        const first = EMPTY_BRIEF_MESSAGES.findIndex((m) => m.headline === seen[0]);
        expect(seen).toEqual(Array.from({ length: 14 }, (_, i) => EMPTY_BRIEF_MESSAGES[(first + i) % 7].headline));
      }
    },
  );

  it("picks the message by the local day number counted from the epoch", () => {
    process.env.TZ = "UTC";
    expect(emptyBriefMessage(new Date(0))).toBe(EMPTY_BRIEF_MESSAGES[0]);
    expect(emptyBriefMessage(new Date(9 * 86_400_000))).toBe(EMPTY_BRIEF_MESSAGES[2]);
    expect(emptyBriefMessage(new Date(-86_400_000))).toBe(EMPTY_BRIEF_MESSAGES[6]);
  });
});
