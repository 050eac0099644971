// The validators every write passes through. Each answers a cleaned copy or throws a
// ValidationError with one of the fixed messages below; none writes anything.
import { LIMITS } from "./limits";
import type { CalendarEvent, Note, Task } from "./records";
import { cutText, wellFormed } from "../../shared/cutText";

/** A value the user (or the AI, or a peer) supplied that cannot be stored as it is. */
export class ValidationError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "ValidationError";
  }
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * `value` fit to store: lone surrogates replaced, trimmed at both ends and cut to `maximum`
 * between two characters; "text must be a string" for non-text.
 */
export function cleanText(value: unknown, maximum: number): string {
  if (typeof value !== "string") throw new ValidationError("text must be a string");
  return cutText(wellFormed(value).trim(), maximum);
}

/**
 * A copy of `task` with a cleaned title (500) and notes (10,000), and `briefPinned` false when
 * the task is done or archived. A blank title is refused unless the task is a heading.
 */
export function validateTask(task: unknown): Task {
  if (!isObject(task)) throw new ValidationError("task must be an object");
  const title = cleanText(task.title, LIMITS.taskTitle);
  if (title === "" && task.kind !== "heading") throw new ValidationError("blank title");
  const clean: Record<string, unknown> = { ...task, title };
  if (task.notes === undefined || task.notes === null) delete clean.notes;
  else clean.notes = cleanText(task.notes, LIMITS.taskNotes);
  if (task.status === "done" || task.status === "archived") clean.briefPinned = false;
  return clean as unknown as Task;
}

/** The case name trimmed and cut to 200; "blank case name" when nothing is left. */
export function validateCaseName(name: unknown): string {
  const clean = cleanText(name, LIMITS.caseName);
  if (clean === "") throw new ValidationError("blank case name");
  return clean;
}

/** A copy of `note` with its title cleaned (200, empty when absent) and its body cut to 100,000. */
export function validateNote<T extends Partial<Note>>(note: T): T & { title: string; body: string } {
  if (!isObject(note)) throw new ValidationError("note must be an object");
  if (typeof note.body !== "string") throw new ValidationError("note body must be a string");
  const title = cleanText(note.title ?? "", LIMITS.noteTitle);
  return { ...note, title, body: cutText(wellFormed(note.body), LIMITS.noteBody) };
}

const EVENT_TEXT_FIELDS = ["caseId", "notes", "location", "rrule", "recurrenceId", "seriesId", "colour"] as const;

/**
 * A copy of `event` fit to store: a text title (trimmed, cut to 500), texts (or nothing) in its
 * other text fields, a status, lists for its reminders and exception dates, and an end that does
 * not come before its start (both canonical times, as the row readers make them).
 */
export function validateEvent(event: unknown): CalendarEvent {
  if (!isObject(event)) throw new ValidationError("event must be an object");
  const clean: Record<string, unknown> = { ...event, title: cleanText(event.title, LIMITS.taskTitle) };
  for (const field of EVENT_TEXT_FIELDS) {
    if (clean[field] !== undefined && typeof clean[field] !== "string") throw new ValidationError(`event ${field} must be a string`);
  }
  if (typeof clean.notes === "string") clean.notes = cutText(wellFormed(clean.notes), LIMITS.taskNotes);
  if (typeof clean.status !== "string" || clean.status === "") throw new ValidationError("event status must be a string");
  if (!Array.isArray(clean.reminders)) throw new ValidationError("event reminders must be a list");
  if (clean.exdates !== undefined && !Array.isArray(clean.exdates)) throw new ValidationError("event exdates must be a list");
  if (typeof clean.startsAt !== "string" || typeof clean.endsAt !== "string") throw new ValidationError("event times must be set");
  if (clean.endsAt < clean.startsAt) throw new ValidationError("event ends before it starts");
  return clean as unknown as CalendarEvent;
}

const DIGITS = /^[0-9]+$/;

function wholeNumberIn(key: string, value: string, min: number, max: number): void {
  if (!DIGITS.test(value)) throw new ValidationError(`${key} must be an integer`);
  const n = Number(value);
  if (n < min || n > max) throw new ValidationError(`${key} must be between ${min} and ${max}`);
}

/** The stored text of setting `key` when it may be stored; throws ValidationError otherwise. */
export function validateSetting(key: string, value: unknown): string {
  if (typeof value !== "string") throw new ValidationError("setting value must be a string");
  if (value.length > LIMITS.settingValue) throw new ValidationError("setting value is too long");
  if (key === "aiModel" && value.length > LIMITS.aiModel) throw new ValidationError("aiModel is too long");
  if (key === "briefMax") wholeNumberIn(key, value, LIMITS.briefMaxMin, LIMITS.briefMaxMax);
  if (key === "pendingArchiveDays") wholeNumberIn(key, value, 1, 3650);
  return value;
}
