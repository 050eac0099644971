import { afterEach, beforeEach, expect, it } from "vitest";
import type { Note, RecoveredCapture } from "../data/records";
import { emptyBriefMessage } from "./briefTexts";
import { buildNotesView, buildPanelSnapshot } from "./panelSnapshot";
import { makeTask as task } from "../../test/tasks";

const NOW = new Date("2026-08-01T08:00:00.000Z");
const NO_NOTES = { notes: [], deletedNotes: [], recovered: [] };

const savedTz = process.env.TZ;
beforeEach(() => {
  process.env.TZ = "Europe/Berlin";
});
afterEach(() => {
  process.env.TZ = savedTz;
});

const note = (id: string, changes: Partial<Note> = {}): Note => ({
  id, title: "", body: "", position: 1, createdAt: "2026-07-01T00:00:00.000Z", updatedAt: "2026-07-01T00:00:00.000Z", ...changes,
});
const capture = (id: string, createdAt: string): RecoveredCapture => ({
  id, text: `words ${id}`, source: "dictation", reason: "No connection", createdAt,
});

it("gives a case without tasks no rows, nothing hidden and the day's message", () => {
  const snapshot = buildPanelSnapshot([task("other", { caseId: "work" })], "tasks", NOW, 3, NO_NOTES);
  expect(snapshot).toMatchObject({ rows: [], hidden: 0, done: 0, total: 0, engine: "mechanical", briefMax: 3 });
  expect(snapshot.empty).toEqual(emptyBriefMessage(NOW));
  expect(snapshot.dateLine).toBe(NOW.toLocaleDateString(undefined, { weekday: "long", day: "numeric", month: "long" }));
});

it("takes the brief of the case in order, with local planned times, and counts what is done", () => {
  const tasks = [
    task("low", { urgency: 10, importance: 10 }),
    task("planned", { plannedAt: "2026-08-01T09:30:00.000Z" }),
    task("high", { urgency: 90, importance: 90 }),
    task("mid"),
    task("done", { status: "done" }),
    task("archived", { status: "archived" }),
    task("snoozed", { status: "snoozed" }),
    task("heading", { kind: "heading" }),
    task("child", { parentId: "high" }),
    task("elsewhere", { caseId: "work", urgency: 100, importance: 100 }),
  ];
  const snapshot = buildPanelSnapshot(tasks, "tasks", NOW, 2, NO_NOTES);
  expect(snapshot.rows).toEqual([
    { id: "planned", title: "Task planned", done: false, time: new Date("2026-08-01T09:30:00.000Z").toLocaleTimeString(undefined, { hour: "2-digit", minute: "2-digit" }) },
    { id: "high", title: "Task high", done: false },
  ]);
  expect(snapshot.rows[0].time).toMatch(/11:30/);
  // Ranked open tasks: low, planned, high, mid; two are shown.
  expect(snapshot).toMatchObject({ hidden: 2, done: 1, total: 6, briefMax: 2 });
});

it("lists the live notes in store order and History newest first", () => {
  const view = buildNotesView({
    notes: [note("b", { body: "# Shopping\nmilk" }), note("a", { title: "Stored title", body: "# Other" })],
    deletedNotes: [
      note("d1", { title: "", body: "", deletedAt: "2026-07-30T10:00:00.000Z" }),
      note("d2", { body: "- gone list", updatedAt: "2026-07-29T10:00:00.000Z" }),
    ],
    recovered: [capture("r1", "2026-07-31T10:00:00.000Z"), capture("r2", "2026-07-28T10:00:00.000Z")],
  });
  expect(view.tabs).toEqual([
    { id: "b", title: "Shopping", body: "# Shopping\nmilk" },
    { id: "a", title: "Stored title", body: "# Other" },
  ]);
  expect(view.history).toEqual([
    { id: "r1", kind: "recovered", label: "No connection", text: "words r1", at: "2026-07-31T10:00:00.000Z" },
    { id: "d1", kind: "deleted", label: "Empty note", text: "", at: "2026-07-30T10:00:00.000Z" },
    { id: "d2", kind: "deleted", label: "gone list", text: "- gone list", at: "2026-07-29T10:00:00.000Z" },
    { id: "r2", kind: "recovered", label: "No connection", text: "words r2", at: "2026-07-28T10:00:00.000Z" },
  ]);
});
