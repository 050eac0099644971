import { afterEach, describe, expect, it } from "vitest";
import { makeTask as task } from "../../test/tasks";
import { drainRemaining, dueAtFromField, dueFieldValue, notesToStore, shownMark, titleToStore } from "./rowLogic";

const NOW = new Date("2026-03-10T12:00:00.000Z");
const savedZone = process.env.TZ;
afterEach(() => {
  process.env.TZ = savedZone;
});

describe("row rules", () => {
  it.each([
    ["a changed title, trimmed", "  Call Anna ", "Call", "Call Anna"],
    ["spaces only", "   ", "Call", null],
    ["the same title", " Call ", "Call", null],
  ])("stores %s", (_, typed, current, expected) => {
    expect(titleToStore(typed, current)).toBe(expected);
  });

  it.each<[string, string, string | undefined, { notes: string | undefined } | null]>([
    ["new notes, trimmed", " two\nlines ", undefined, { notes: "two\nlines" }],
    ["unchanged notes", "same", "same", null],
    ["nothing typed without notes", "", undefined, null],
    ["spaces over notes, which clears them", "   ", "old", { notes: undefined }],
  ])("stores %s", (_, typed, current, expected) => {
    expect(notesToStore(typed, current)).toEqual(expected);
  });

  it.each([
    ["the flag", false, { flag: 1, urgency: 90, importance: 90 }, 1],
    ["the score's marks when marks follow priority", true, { flag: 0, urgency: 90, importance: 90 }, 3],
    ["a flag's raised score when marks follow priority", true, { flag: 3, urgency: 0, importance: 0 }, 3],
    ["one mark at 55", true, { flag: 0, urgency: 55, importance: 55 }, 1],
  ])("shows %s", (_, follow, fields, marks) => {
    expect(shownMark(task("a", fields), follow, NOW)).toBe(marks);
  });

  it.each([
    ["made 40 s ago: kept at once", new Date(NOW.getTime() - 40_000).toISOString(), 0],
    ["made 10 s ago: 20 s left", new Date(NOW.getTime() - 10_000).toISOString(), 20_000],
    ["made in the future: the full wait", new Date(NOW.getTime() + 5_000).toISOString(), 30_000],
    ["an unreadable time: the full wait", "yesterday-ish", 30_000],
  ])("drains a suggestion %s", (_, createdAt, left) => {
    expect(drainRemaining(createdAt, NOW.getTime())).toBe(left);
  });

  it.each(["Europe/Berlin", "America/Los_Angeles", "Pacific/Kiritimati", "Pacific/Pago_Pago"])(
    "keeps a chosen due date's calendar day when reopened (%s)",
    (zone) => {
      process.env.TZ = zone;
      for (const day of ["2026-03-08", "2026-03-29", "2026-11-01", "2026-12-31"]) {
        const dueAt = dueAtFromField(day)!;
        expect([dueFieldValue(dueAt), new Date(dueAt).getHours()]).toEqual([day, 9]);
      }
      expect(dueAtFromField("")).toBeUndefined();
      expect(dueFieldValue(undefined)).toBe("");
    },
  );
});
