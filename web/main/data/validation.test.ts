import { describe, expect, it } from "vitest";
import { normalizePlannedMins, parseJsonArray, parseProjectData, remoteDueTime, remoteIsoTime, serializeProjectData, toIsoTime } from "./codecs";
import { eventFromRemote, eventToRemote, taskFromRemote } from "./mappers";
import type { CalendarEvent, Task } from "./records";
import { cleanText, validateCaseName, validateEvent, validateNote, validateTask, ValidationError } from "./validation";

const base = { id: "t", title: "Call Sam", kind: "task", status: "open", briefPinned: true } as unknown as Task;

describe("validators", () => {
  it.each([
    [{ ...base, title: `  ${"a".repeat(600)}  ` }, { title: "a".repeat(500) }],
    [{ ...base, kind: "heading", title: "   " }, { title: "" }],
    [{ ...base, notes: "   " }, { notes: "" }],
    [{ ...base, notes: null }, { notes: undefined }],
    [{ ...base, status: "done" }, { briefPinned: false }],
    [{ ...base, status: "archived" }, { briefPinned: false }],
    [{ ...base, status: "snoozed" }, { briefPinned: true }],
  ])("validateTask(%#) cleans to %j", (input, expected) => {
    const clean = validateTask(input);
    for (const [k, v] of Object.entries(expected)) expect(clean[k as keyof Task]).toEqual(v);
    if (!("notes" in (input as object)) || (input as Task).notes == null) expect("notes" in clean).toBe(false);
  });

  it.each([
    [() => validateTask(null), "task must be an object"],
    [() => validateTask([base]), "task must be an object"],
    [() => validateTask({ ...base, title: "  " }), "blank title"],
    [() => validateTask({ ...base, title: 3 }), "text must be a string"],
    [() => validateTask({ ...base, notes: 3 }), "text must be a string"],
    [() => validateCaseName("  "), "blank case name"],
    [() => validateNote("x" as never), "note must be an object"],
    [() => validateNote({ title: "t" }), "note body must be a string"],
    [() => cleanText(undefined, 5), "text must be a string"],
  ])("refuses case %# with %j", (call, message) => {
    expect(call).toThrow(new ValidationError(message));
    try {
      call();
    } catch (e) {
      expect(e).toBeInstanceOf(ValidationError);
    }
  });

  it("keeps a note body's leading spaces, cuts it to 100,000 and gives a missing title the empty text", () => {
    const note = validateNote({ body: "  " + "b".repeat(150_000) });
    expect([note.title, note.body.length, note.body.slice(0, 3)]).toEqual(["", 100_000, "  b"]);
    expect(validateCaseName(` ${"n".repeat(300)}`)).toHaveLength(200);
  });

  // Each limit with an emoji (two UTF-16 units) straddling it: the cut keeps no half of it.
  const straddling = (limit: number) => `${"a".repeat(limit - 1)}😀 and more`;
  const event = { id: "e", title: "Standup", status: "confirmed", reminders: [], startsAt: "2026-03-02T09:00:00.000Z", endsAt: "2026-03-02T09:15:00.000Z" };
  it.each<[string, () => unknown, number]>([
    ["a task title", () => validateTask({ ...base, title: straddling(500) }).title, 500],
    ["a task's notes", () => validateTask({ ...base, notes: straddling(10_000) }).notes, 10_000],
    ["a case name", () => validateCaseName(straddling(200)), 200],
    ["a note title", () => validateNote({ title: straddling(200), body: "" }).title, 200],
    ["a note body", () => validateNote({ body: straddling(100_000) }).body, 100_000],
    ["an event's notes", () => validateEvent({ ...event, notes: straddling(10_000) }).notes, 10_000],
    ["a project's next step", () => parseProjectData({ nextStep: straddling(280) })?.nextStep, 280],
  ])("cuts %s before an emoji across its limit", (_, cut, limit) => {
    expect(cut()).toBe("a".repeat(limit - 1));
  });

  it("repairs a lone surrogate in a text it keeps", () => {
    expect(validateTask({ ...base, title: "Call \ud83d Sam" }).title).toBe("Call \ufffd Sam");
    expect(validateNote({ body: "\udc00" }).body).toBe("\ufffd");
  });
});

describe("codecs", () => {
  it.each([
    [0, 30], [-5, 30], ["soon", 30], [Number.NaN, 30], [7.5, 15], [1, 15], [1000, 720], [44, 45], ["60", 60], [22.5, 30],
  ])("normalizePlannedMins(%j) = %j", (value, expected) => {
    expect(normalizePlannedMins(value)).toBe(expected);
  });

  it.each([
    ["[1,2]", undefined],
    ["{}", undefined],
    ['{"nextStep":"   "}', undefined],
    ["not json", undefined],
    ["", undefined],
    [null, undefined],
    ['{"nextStep":"  draft the letter "}', { nextStep: "draft the letter" }],
    [{ nextStep: "x".repeat(300) }, { nextStep: "x".repeat(280) }],
  ])("parseProjectData(%j) = %j", (value, expected) => {
    expect(parseProjectData(value)).toEqual(expected);
  });

  it("serialises project data to its one field, or NULL when there is no step", () => {
    expect(serializeProjectData({ nextStep: " go ", extra: 1 })).toBe('{"nextStep":"go"}');
    expect(serializeProjectData({ nextStep: " " })).toBeNull();
    expect(serializeProjectData(undefined)).toBeNull();
  });

  it("reads times and JSON lists", () => {
    expect(toIsoTime("2026-03-01T10:00:00+01:00")).toBe("2026-03-01T09:00:00.000Z");
    expect(toIsoTime(null)).toBeUndefined();
    expect(() => toIsoTime("someday")).toThrow(RangeError);
    expect([parseJsonArray("[1]"), parseJsonArray('{"a":1}'), parseJsonArray("x"), parseJsonArray([2])]).toEqual([
      [1], undefined, undefined, [2],
    ]);
  });
});

describe("times from the hosted service", () => {
  it.each([
    ["2026-03-01T10:00:00", "2026-03-01T10:00:00.000Z", "2026-03-01T10:00:00.000Z"],
    ["2026-03-01 10:00:00.25", "2026-03-01T10:00:00.250Z", "2026-03-01T10:00:00.250Z"],
    ["2026-03-01T10:00:00+01:00", "2026-03-01T09:00:00.000Z", "2026-03-01T09:00:00.000Z"],
    ["2026-03-01", "2026-03-01T00:00:00.000Z", "2026-03-01"],
    ["2026-02-30", "2026-03-02T00:00:00.000Z", RangeError],
    ["someday", RangeError, RangeError],
  ])("%s reads as %s, as a due time %s", (text, instant, due) => {
    const savedTz = process.env.TZ;
    process.env.TZ = "Pacific/Auckland"; // a zone-less time read as local would move here
    try {
      for (const [read, expected] of [[remoteIsoTime, instant], [remoteDueTime, due]] as const) {
        if (expected === RangeError) expect(() => read(text)).toThrow(RangeError);
        else expect(read(text)).toBe(expected);
      }
    } finally {
      process.env.TZ = savedTz;
    }
  });
});

describe("hosted rows", () => {
  const event = {
    id: "e1", title: "Dentist", startsAt: "2026-03-01T09:00:00.000Z", endsAt: "2026-03-01T10:00:00.000Z", allDay: false,
    origin: "local", status: "confirmed", reminders: [10], feedId: "f", uid: "u",
    createdAt: "2026-03-01T08:00:00.000Z", updatedAt: "2026-03-01T08:00:00.000Z",
  } as CalendarEvent;

  it("never lets a feed's event leave the device", () => {
    expect(() => eventToRemote({ ...event, origin: "ics-work" })).toThrow(
      "Refusing to sync an ics-work event (e1): external calendar data never leaves the device (ADR 0002).",
    );
    const row = eventToRemote(event);
    expect(row).not.toHaveProperty("feed_id");
    expect(row).not.toHaveProperty("uid");
    expect(row).toMatchObject({ all_day: false, reminders: [10], exdates: null, case_id: null });
  });

  it("reads hosted events as local, and hosted tasks with canonical times", () => {
    const back = eventFromRemote({ ...eventToRemote(event), origin: "ics", feed_id: "f", uid: "u" });
    expect(back).toMatchObject({ origin: "local", reminders: [10] });
    expect(back).not.toHaveProperty("feedId");
    const t = taskFromRemote({
      id: "t", title: "x", created_at: "2026-03-01T10:00:00+01:00", updated_at: "2026-03-01T09:00:00Z",
      due_at: null, calendar_bound: true, sort_order: null, kind: null, project_data: { nextStep: "s" },
    });
    expect(t).toMatchObject({ createdAt: "2026-03-01T09:00:00.000Z", updatedAt: "2026-03-01T09:00:00.000Z", calendarBound: true, kind: "task", sortOrder: null, projectData: { nextStep: "s" } });
    expect(t).not.toHaveProperty("dueAt");
  });
});
