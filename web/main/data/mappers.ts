// Row mappers: local rows (snake_case columns, 0/1 booleans, JSON as text) and hosted rows
// (snake_case keys, null for absent values, real booleans, JSON values) to and from records.
import { parseJsonArray, parseProjectData, remoteDueTime, remoteIsoTime, serializeProjectData } from "./codecs";
import type { BindValue } from "./handle";
import type { CalendarEvent, CalendarFeed, Case, ChatMessage, Note, OutboxItem, PulledThrough, RecoveredCapture, SyncState, Task } from "./records";

export type Row = Record<string, unknown>;

/**
 * How a column maps to its field: "value" as it is; "optional" undefined when NULL (absent from a
 * hosted row's record); "nullable" an explicit null when NULL; "bool" 0/1 in the table. `time` marks
 * times (made canonical when read from a hosted row).
 */
type Mapping = "value" | "optional" | "nullable" | "bool";
interface Column {
  column: string;
  field: string;
  mapping: Mapping;
  time?: boolean;
}

const col = (column: string, mapping: Mapping = "value", time = false): Column => ({
  column,
  field: column.replace(/_([a-z])/g, (_, c: string) => c.toUpperCase()),
  mapping,
  time,
});

export const TASK_COLUMNS: readonly Column[] = [
  col("id"), col("title"), col("notes", "optional"), col("category"), col("urgency"), col("importance"),
  col("status"), col("due_at", "optional", true), col("remind_at", "optional", true),
  col("checkin_at", "optional", true), col("checkin_count"), col("calendar_bound", "bool"), col("source"),
  col("created_at", "value", true), col("updated_at", "value", true), col("case_id"), col("flag"),
  col("structuring"), col("ai_new", "bool"), col("deleted_at", "optional", true), col("sort_order", "nullable"),
  col("parent_id", "nullable"), col("kind"), col("planned_at", "optional", true), col("planned_mins", "optional"),
  col("project_data", "optional"), col("brief_pinned", "bool"), col("keep_private", "bool"),
];

export const CASE_COLUMNS: readonly Column[] = [
  col("id"), col("name"), col("position"), col("updated_at", "value", true),
  col("deleted_at", "optional", true), col("keep_private", "bool"),
];

export const NOTE_COLUMNS: readonly Column[] = [
  col("id"), col("title"), col("body"), col("position"), col("created_at", "value", true),
  col("updated_at", "value", true), col("deleted_at", "optional", true),
];

export const EVENT_COLUMNS: readonly Column[] = [
  col("id"), col("case_id", "optional"), col("title"), col("notes", "optional"), col("location", "optional"),
  col("starts_at", "value", true), col("ends_at", "value", true), col("all_day", "bool"), col("origin"),
  col("feed_id", "optional"), col("uid", "optional"), col("rrule", "optional"), col("exdates", "optional"),
  col("recurrence_id", "optional"), col("series_id", "optional"), col("status"), col("colour", "optional"),
  col("reminders"), col("created_at", "value", true), col("updated_at", "value", true),
  col("deleted_at", "optional", true),
];

const FEED_COLUMNS: readonly Column[] = [
  col("id"), col("url"), col("label"), col("colour", "optional"), col("enabled", "bool"), col("etag", "optional"),
  col("last_fetched_at", "optional"), col("last_error", "optional"), col("created_at"), col("updated_at"),
];

/** The column names of a family, in table order. */
export const columnNames = (columns: readonly Column[]): string[] => columns.map((c) => c.column);

// A record read from a local row has every field of its family, in column order, an optional one
// undefined when NULL: the lists read at start are then objects of one shape. A pass over 10,000
// tasks of a dozen shapes (one for each set of times a task has) is what the launch's first brief,
// run by the interpreter, paid most for.
function fromLocal(row: Row, columns: readonly Column[]): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const { column, field, mapping } of columns) {
    const v = row[column];
    if (mapping === "bool") out[field] = v === true || (v !== null && v !== undefined && Number(v) !== 0);
    else if (mapping === "nullable") out[field] = v ?? null;
    else if (mapping === "optional") out[field] = v ?? undefined;
    else out[field] = v;
  }
  return out;
}

function toLocalValues(record: object, columns: readonly Column[]): BindValue[] {
  const r = record as Record<string, unknown>;
  return columns.map(({ field, mapping }) => {
    const v = r[field];
    if (mapping === "bool") return v ? 1 : 0;
    return (v ?? null) as BindValue;
  });
}

function toRemote(record: object, columns: readonly Column[]): Row {
  const r = record as Record<string, unknown>;
  const out: Row = {};
  for (const { column, field, mapping } of columns) {
    out[column] = mapping === "bool" ? Boolean(r[field]) : (r[field] ?? null);
  }
  return out;
}

function fromRemote(row: Row, columns: readonly Column[]): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const { column, field, mapping, time } of columns) {
    let v = row[column];
    if (time) v = column === "due_at" ? remoteDueTime(v) : remoteIsoTime(v);
    if (mapping === "bool") out[field] = Boolean(v);
    else if (mapping === "nullable") out[field] = v ?? null;
    else if (mapping === "optional") {
      if (v !== null && v !== undefined) out[field] = v;
    } else out[field] = v;
  }
  return out;
}

// Tasks

// What a task row needs beyond its column mapping, locally and remotely alike: the default kind
// and the project data read from its stored form (undefined, not deleted: a deleted field would
// change the task's shape).
function completeTask(task: Record<string, unknown>, row: Row): Task {
  task.kind = row.kind ?? "task";
  task.projectData = parseProjectData(row.project_data);
  return task as unknown as Task;
}

// Fields whose texts come from a handful of values (a status, a case id): every task read refers to
// one copy of each text, where each row read from the database brought its own (50,000 tasks kept
// 50,000 copies of "open"). The copies kept are few; the cap only guards against a strange list.
const SHARED_TEXT_FIELDS = ["category", "status", "source", "caseId", "structuring", "kind"] as const;
const SHARED_TEXTS_AT_MOST = 1_000;
const sharedTexts = new Map<string, string>();

function shareTexts(task: Record<string, unknown>): void {
  for (const field of SHARED_TEXT_FIELDS) {
    const text = task[field];
    if (typeof text !== "string") continue;
    const kept = sharedTexts.get(text);
    if (kept !== undefined) task[field] = kept;
    else if (sharedTexts.size < SHARED_TEXTS_AT_MOST) sharedTexts.set(text, text);
  }
}

export function taskFromRow(row: Row): Task {
  const task = completeTask(fromLocal(row, TASK_COLUMNS), row);
  shareTexts(task as unknown as Record<string, unknown>);
  return task;
}

/** The 28 column values of `task`, in table order. */
export function taskRowValues(task: Task): BindValue[] {
  const values = toLocalValues(task, TASK_COLUMNS);
  values[TASK_COLUMNS.findIndex((c) => c.column === "project_data")] = serializeProjectData(task.projectData);
  return values;
}

export function taskToRemote(task: Task): Row {
  const row = toRemote(task, TASK_COLUMNS);
  row.project_data = parseProjectData(task.projectData ?? null) ?? null;
  return row;
}

/**
 * A hosted task row as a Task (times made canonical, zone-less ones read as UTC, a date-only due
 * time kept as its date; not validated). Throws for an unreadable time.
 */
export function taskFromRemote(row: Row): Task {
  return completeTask(fromRemote(row, TASK_COLUMNS), row);
}

// Cases

export const caseFromRow = (row: Row): Case => fromLocal(row, CASE_COLUMNS) as unknown as Case;
export const caseRowValues = (c: Case): BindValue[] => toLocalValues(c, CASE_COLUMNS);
export const caseToRemote = (c: Case): Row => toRemote(c, CASE_COLUMNS);
export const caseFromRemote = (row: Row): Case => fromRemote(row, CASE_COLUMNS) as unknown as Case;

// Notes

function noteDefaults(note: Record<string, unknown>): Note {
  note.title ??= "";
  note.body ??= "";
  note.position ??= 0;
  return note as unknown as Note;
}

export const noteFromRow = (row: Row): Note => noteDefaults(fromLocal(row, NOTE_COLUMNS));
/** id, title, body, position, created_at, updated_at, deleted_at. */
export const noteRowValues = (note: Note): BindValue[] => toLocalValues(note, NOTE_COLUMNS);
export const noteToRemote = (note: Note): Row => toRemote(note, NOTE_COLUMNS);
export const noteFromRemote = (row: Row): Note => noteDefaults(fromRemote(row, NOTE_COLUMNS));

// Calendar

export function eventFromRow(row: Row): CalendarEvent {
  const event = fromLocal(row, EVENT_COLUMNS);
  event.origin = row.origin ?? "local";
  event.status = row.status ?? "confirmed";
  const exdates = parseJsonArray(row.exdates);
  if (exdates) event.exdates = exdates;
  else delete event.exdates;
  event.reminders = parseJsonArray(row.reminders) ?? [];
  return event as unknown as CalendarEvent;
}

/** The 21 column values of `event`, in table order (lists as JSON text). */
export function eventRowValues(event: CalendarEvent): BindValue[] {
  const values = toLocalValues(event, EVENT_COLUMNS);
  const at = (name: string) => EVENT_COLUMNS.findIndex((c) => c.column === name);
  values[at("exdates")] = event.exdates ? JSON.stringify(event.exdates) : null;
  values[at("reminders")] = JSON.stringify(event.reminders ?? []);
  return values;
}

const REMOTE_EVENT_COLUMNS = EVENT_COLUMNS.filter((c) => c.column !== "feed_id" && c.column !== "uid");

/** The hosted row of a local event. Throws for an event of any other origin: feed data stays here. */
export function eventToRemote(event: CalendarEvent): Row {
  if (event.origin !== "local") {
    throw new Error(
      `Refusing to sync an ${event.origin} event (${event.id}): external calendar data never leaves the device (ADR 0002).`,
    );
  }
  const row = toRemote(event, REMOTE_EVENT_COLUMNS);
  row.exdates = event.exdates ?? null;
  row.reminders = event.reminders ?? [];
  return row;
}

export function eventFromRemote(row: Row): CalendarEvent {
  const event = fromRemote(row, REMOTE_EVENT_COLUMNS);
  event.origin = "local";
  event.status = row.status ?? "confirmed";
  const exdates = parseJsonArray(row.exdates);
  if (exdates) event.exdates = exdates;
  else delete event.exdates;
  event.reminders = parseJsonArray(row.reminders) ?? [];
  return event as unknown as CalendarEvent;
}

export const localEventsOnly = (events: readonly CalendarEvent[]): CalendarEvent[] =>
  events.filter((e) => e.origin === "local");

export const feedFromRow = (row: Row): CalendarFeed => fromLocal(row, FEED_COLUMNS) as unknown as CalendarFeed;

// Chat, History, outbox, sync state

export function chatFromRow(row: Row): ChatMessage {
  let taskIds: unknown;
  try {
    taskIds = JSON.parse(String(row.task_ids));
  } catch {
    taskIds = [];
  }
  return {
    id: String(row.id),
    caseId: String(row.case_id),
    role: row.role === "yoxel" ? "yoxel" : "user",
    body: String(row.body),
    taskIds: Array.isArray(taskIds) ? (taskIds as string[]) : [],
    createdAt: String(row.created_at),
  };
}

export const recoveredFromRow = (row: Row): RecoveredCapture => ({
  id: String(row.id),
  text: String(row.text),
  source: row.source as RecoveredCapture["source"],
  reason: String(row.reason),
  createdAt: String(row.created_at),
});

export const outboxFromRow = (row: Row): OutboxItem => ({
  id: String(row.id),
  entity: row.entity as OutboxItem["entity"],
  entityId: String(row.entity_id),
  op: row.op as OutboxItem["op"],
  payload: String(row.payload),
  queuedAt: String(row.queued_at),
});

/**
 * The per-table watermarks as `sync_state.last_pulled_at` holds them: a JSON object of table name
 * to time. Anything else reads as none. That includes the bare time that once served every table:
 * a watermark shared by the tables could have skipped rows, so the first pull after it reads
 * everything again (storing what is already here changes nothing).
 */
export function pulledThroughFromText(text: unknown): PulledThrough | null {
  if (typeof text !== "string") return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) return null;
  const marks: Record<string, string> = {};
  for (const [table, time] of Object.entries(parsed)) if (typeof time === "string") marks[table] = time;
  return marks;
}

export const pulledThroughText = (marks: PulledThrough | null): string | null => (marks === null ? null : JSON.stringify(marks));

export const syncStateFromRow = (row: Row): SyncState => ({
  lastPulledAt: pulledThroughFromText(row.last_pulled_at),
  projectUrl: (row.project_url as string | null) ?? null,
  publishableKey: (row.publishable_key as string | null) ?? null,
  userId: (row.user_id as string | null) ?? null,
  userEmail: (row.user_email as string | null) ?? null,
  ownerKey: (row.owner_key as string | null) ?? null,
});
