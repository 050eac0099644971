// Pulled rows as records fit to store. The server is a peer like any other: besides the row
// mappers' conversion, every value is held to the domain this program writes, and the records pass
// the same validators as local edits. Each reader throws (a ValidationError or a RangeError for an
// unreadable time) when a row cannot be stored.
import { normalizePlannedMins } from "../data/codecs";
import { caseFromRemote, eventFromRemote, noteFromRemote, taskFromRemote, type Row } from "../data/mappers";
import { DEFAULT_CASE_ID, TASK_CATEGORIES, type CalendarEvent, type Case, type Note, type Task } from "../data/records";
import { validateCaseName, validateEvent, validateNote, validateTask } from "../data/validation";

const TASK_STATUSES = ["open", "done", "snoozed", "archived"];
const TASK_SOURCES = ["manual", "braindump"];
const STRUCTURING = ["none", "running", "failed"];
const TASK_KINDS = ["task", "heading"];

const oneOf = <T>(value: unknown, allowed: readonly T[], fallback: T): T => (allowed.includes(value as T) ? (value as T) : fallback);

/** A whole number within min..max (a fraction rounded); `fallback` for anything not a finite number. */
function wholeIn(value: unknown, min: number, max: number, fallback: number): number {
  if (typeof value !== "number" || !Number.isFinite(value)) return fallback;
  return Math.min(max, Math.max(min, Math.round(value)));
}

export function readRemoteTask(row: Row): Task {
  const task = taskFromRemote(row);
  const clamped: Task = {
    ...task,
    category: oneOf(task.category, TASK_CATEGORIES, "other"),
    urgency: wholeIn(task.urgency, 0, 100, 45),
    importance: wholeIn(task.importance, 0, 100, 55),
    status: oneOf(task.status, TASK_STATUSES, "open") as Task["status"],
    checkinCount: wholeIn(task.checkinCount, 0, Number.MAX_SAFE_INTEGER, 0),
    source: oneOf(task.source, TASK_SOURCES, "manual") as Task["source"],
    caseId: typeof task.caseId === "string" && task.caseId !== "" ? task.caseId : DEFAULT_CASE_ID,
    flag: wholeIn(task.flag, 0, 3, 0),
    structuring: oneOf(task.structuring, STRUCTURING, "none") as Task["structuring"],
    sortOrder: typeof task.sortOrder === "number" && Number.isFinite(task.sortOrder) ? task.sortOrder : null,
    parentId: typeof task.parentId === "string" ? task.parentId : null,
    kind: oneOf(task.kind, TASK_KINDS, "task") as Task["kind"],
  };
  if (task.plannedMins !== undefined) clamped.plannedMins = normalizePlannedMins(task.plannedMins);
  return validateTask(clamped);
}

export function readRemoteCase(row: Row): Case {
  const record = caseFromRemote(row);
  return { ...record, name: validateCaseName(record.name), position: wholeIn(record.position, -1e9, 1e9, 0) };
}

export function readRemoteNote(row: Row): Note {
  const note = validateNote(noteFromRemote(row));
  return { ...note, position: wholeIn(note.position, -1e9, 1e9, 0) };
}

export function readRemoteEvent(row: Row): CalendarEvent {
  return validateEvent(eventFromRemote(row));
}
