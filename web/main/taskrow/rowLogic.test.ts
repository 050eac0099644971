import { afterEach, describe, expect, it } from "vitest";
import { makeTask as task } from "../../test/tasks";
import { drainRemaining, dueAtFromField, dueFieldValue, notesToStore, shownMark, titleToStore, typedDueAt } from "./rowLogic";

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

  it.each<[string, string, number[] | undefined | null]>([
    ["a day", " 2026-04-05 ", [2026, 4, 5, 9]],
    ["a day with one-digit month and day", "2026-4-5", [2026, 4, 5, 9]],
    ["nothing, which removes the due date", "  ", undefined],
    ["a day a hundred years ahead", "2126-03-10", [2126, 3, 10, 9]],
    ["a year further ahead", "2127-01-01", null],
    ["a year long gone", "1906-12-20", null],
    ["a year of two digits", "0026-04-05", null],
    ["a day that does not exist", "2026-02-29", null],
    ["a year of five digits", "20261-04-05", null],
    ["words", "next friday", null],
  ])("takes a typed due date: %s", (_, typed, expected) => {
    const stored = typedDueAt(typed, NOW);
    const local = (at: string) => [new Date(at).getFullYear(), new Date(at).getMonth() + 1, new Date(at).getDate(), new Date(at).getHours()];
    expect(typeof stored === "string" ? local(stored) : stored).toEqual(expected);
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
