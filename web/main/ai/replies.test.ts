import { describe, expect, it } from "vitest";
import { ValidationError } from "../data/validation";
import { AiTransientError } from "./errors";
import { parseScores, parseStructuredTasks, stripCodeFence, validateRewriteReply, validateScoringReply, validateStructuringReply } from "./replies";

const NOW = new Date("2026-03-01T10:00:00.000Z");
let n = 0;
const ids = () => `id-${++n}`;
const reply = (...entries: unknown[]) => JSON.stringify({ tasks: entries });
const parseOne = (entry: Record<string, unknown>) => parseStructuredTasks(reply({ title: "T", ...entry }), ids, NOW)[0];

describe("parseStructuredTasks", () => {
  it("makes new open braindump tasks in the default case with one creation time", () => {
    const tasks = parseStructuredTasks(
      reply(
        { title: "  Call the dentist ", category: "call", urgency: 80, importance: 40, calendarBound: false, dueAt: null, notes: "about the crown" },
        { title: "Buy seed", category: "errand", urgency: 30, importance: 30, calendarBound: 1, dueAt: "2026-03-02T09:00:00.000Z", notes: "" },
      ),
      ids,
      NOW,
    );
    expect(tasks).toEqual([
      expect.objectContaining({ title: "Call the dentist", notes: "about the crown", category: "call", urgency: 80, importance: 40, calendarBound: false }),
      expect.objectContaining({ title: "Buy seed", category: "errand", calendarBound: true, dueAt: "2026-03-02T09:00:00.000Z" }),
    ]);
    expect(tasks[1]).not.toHaveProperty("notes");
    for (const t of tasks) {
      expect(t).toMatchObject({
        status: "open", source: "braindump", caseId: "tasks", aiNew: false, flag: 0, structuring: "none", kind: "task",
        sortOrder: null, parentId: null, briefPinned: false, keepPrivate: false, checkinCount: 0,
        createdAt: NOW.toISOString(), updatedAt: NOW.toISOString(),
      });
    }
    expect(new Set(tasks.map((t) => t.id)).size).toBe(2);
  });

  it.each([
    ["a category in another case", { category: "Call" }, { category: "other" }],
    ["an unknown category", { category: "shopping" }, { category: "other" }],
    ["urgency given as text", { urgency: "80" }, { urgency: 50 }],
    ["urgency above 100", { urgency: 101.6 }, { urgency: 100 }],
    ["a half rounds up", { urgency: 49.5 }, { urgency: 50 }],
    ["below zero", { importance: -3 }, { importance: 0 }],
    ["missing scores", {}, { urgency: 50, importance: 50 }],
    ["an ISO date", { dueAt: "2025-03-01" }, { dueAt: "2025-03-01" }],
    ["an ISO date-time with offset", { dueAt: "2025-03-01T10:00+02:00" }, { dueAt: "2025-03-01T10:00+02:00" }],
    ["notes of another type become text", { notes: 42 }, { notes: "42" }],
  ])("reads %s", (_, entry, expected) => {
    expect(parseOne(entry)).toMatchObject(expected);
  });

  it.each([["tomorrow"], ["2025-02-30"], ["March 1, 2025"], ["2025-13-01T10:00:00Z"]])("drops the due time %j", (dueAt) => {
    expect(parseOne({ dueAt })).not.toHaveProperty("dueAt");
  });

  it("cuts a long title to 500 characters and skips entries whose title is blank or missing", () => {
    const tasks = parseStructuredTasks(reply({ title: "x".repeat(600) }, { title: "   " }, { title: null }, { notes: "no title" }), ids, NOW);
    expect(tasks.map((t) => t.title.length)).toEqual([500]);
  });

  it.each([
    ["a reply past 262,144 characters", JSON.stringify({ tasks: [{ title: "x".repeat(262_144) }] }), new ValidationError("model response is too large")],
    ["text that is not JSON", "here are your tasks", new Error("AI response missing tasks[]")],
    ["JSON without tasks[]", '{"items":[]}', new Error("AI response missing tasks[]")],
    ["51 entries, even when 50 are blank", reply({ title: "one" }, ...Array.from({ length: 50 }, () => ({ title: "" }))), new ValidationError("AI response has too many tasks")],
    ["only blank titles", reply({ title: "" }, { title: " " }), new ValidationError("AI response has no usable task titles")],
  ])("refuses %s", (_, text, error) => {
    expect(() => parseStructuredTasks(text, ids, NOW)).toThrow(error);
  });

  it("takes 50 entries", () => {
    const fifty = reply(...Array.from({ length: 50 }, (_, i) => ({ title: `t${i}` })));
    expect(parseStructuredTasks(fifty, ids, NOW)).toHaveLength(50);
  });
});

describe("parseScores", () => {
  const asked = ["a", "b", "c"];
  it("takes the first usable entry per asked id, converting numeric values", () => {
    const text = JSON.stringify({
      scores: [
        { id: "a", urgency: "70", importance: 20.5 },
        { id: "a", urgency: 1, importance: 1 },
        { id: "z", urgency: 1, importance: 1 },
        { id: "b", urgency: 10 },
        { id: "b", urgency: null, importance: true },
        { id: "c", urgency: 140, importance: "lots" },
        { id: 7, urgency: 1, importance: 1 },
      ],
    });
    expect(parseScores(text, asked)).toEqual([
      { id: "a", urgency: 70, importance: 21 },
      { id: "b", urgency: 0, importance: 1 },
    ]);
  });

  it.each([["not json"], ['{"scores":{}}'], ["[]"], ["null"]])("scores nothing for %j", (text) => {
    expect(parseScores(text, asked)).toEqual([]);
  });
});

describe("reply checks", () => {
  it.each([
    [validateStructuringReply, "{", "OpenRouter returned unparseable JSON"],
    [validateStructuringReply, '{"tasks":[]}', "OpenRouter returned JSON without a non-empty tasks[]"],
    [validateStructuringReply, '{"tasks":{}}', "OpenRouter returned JSON without a non-empty tasks[]"],
    [validateScoringReply, "nope", "AI returned unparseable JSON for scoring"],
    [validateScoringReply, '{"scores":[]}', "AI returned JSON without a non-empty scores[]"],
    [validateRewriteReply, " \n ", "The AI returned an empty rewrite"],
  ])("%o refuses %j as transient", (check, text, message) => {
    expect(() => check(text)).toThrow(new AiTransientError(message));
    expect(() => check(text)).toThrow(AiTransientError);
  });

  it("passes usable replies", () => {
    expect(() => validateStructuringReply('{"tasks":[{}]}')).not.toThrow();
    expect(() => validateScoringReply('{"scores":[{}]}')).not.toThrow();
    expect(() => validateRewriteReply("Shorter.")).not.toThrow();
  });

  it.each([
    ['```json\n{"tasks":[1]}\n```', '{"tasks":[1]}'],
    ['Sure!\n```JSON\n{"a":1}\n```\nmore ```{"b":2}```', '{"a":1}'],
    ['```\n{"a":1}\n```', '{"a":1}'],
    ['  {"a":1}  ', '{"a":1}'],
    ["```unclosed {}", "```unclosed {}"],
  ])("strips the first fence of %j", (text, expected) => {
    expect(stripCodeFence(text)).toBe(expected);
  });
});
