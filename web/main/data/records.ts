// The record kinds the main window reads and writes. Plain data: behaviour lives in the
// repositories and the stores. Times are ISO-8601 UTC texts; an optional field is absent when its
// column is NULL (sortOrder and parentId are an explicit null instead).

/** The seed case every database has; it cannot be deleted. */
export const DEFAULT_CASE_ID = "tasks";

export const TASK_CATEGORIES = ["call", "order", "errand", "admin", "research", "log", "setup", "other"] as const;
export type TaskCategory = (typeof TASK_CATEGORIES)[number];
export type TaskStatus = "open" | "done" | "snoozed" | "archived";
export type TaskSource = "manual" | "braindump";
export type Structuring = "none" | "running" | "failed";
export type TaskKind = "task" | "heading";

export interface ProjectData {
  nextStep: string;
}

export interface Task {
  id: string;
  title: string;
  notes?: string;
  category: TaskCategory;
  urgency: number;
  importance: number;
  status: TaskStatus;
  dueAt?: string;
  remindAt?: string;
  checkinAt?: string;
  checkinCount: number;
  calendarBound: boolean;
  source: TaskSource;
  createdAt: string;
  updatedAt: string;
  caseId: string;
  flag: number;
  structuring: Structuring;
  aiNew: boolean;
  deletedAt?: string;
  sortOrder: number | null;
  parentId: string | null;
  kind: TaskKind;
  plannedAt?: string;
  plannedMins?: number;
  projectData?: ProjectData;
  briefPinned: boolean;
  keepPrivate: boolean;
}

export interface Case {
  id: string;
  name: string;
  position: number;
  updatedAt: string;
  deletedAt?: string;
  keepPrivate: boolean;
}

export interface Note {
  id: string;
  title: string;
  body: string;
  position: number;
  createdAt: string;
  updatedAt: string;
  deletedAt?: string;
}

export interface CalendarEvent {
  id: string;
  caseId?: string;
  title: string;
  notes?: string;
  location?: string;
  startsAt: string;
  endsAt: string;
  allDay: boolean;
  /** 'local' for the user's own events, otherwise the feed's. */
  origin: string;
  feedId?: string;
  uid?: string;
  rrule?: string;
  exdates?: unknown[];
  recurrenceId?: string;
  seriesId?: string;
  status: string;
  colour?: string;
  reminders: unknown[];
  createdAt: string;
  updatedAt: string;
  deletedAt?: string;
}

export interface CalendarFeed {
  id: string;
  url: string;
  label: string;
  colour?: string;
  enabled: boolean;
  etag?: string;
  lastFetchedAt?: string;
  lastError?: string;
  createdAt: string;
  updatedAt: string;
}

export interface RecoveredCapture {
  id: string;
  text: string;
  source: "dictation" | "note";
  reason: string;
  createdAt: string;
}

export interface ChatMessage {
  id: string;
  caseId: string;
  role: "user" | "yoxel";
  body: string;
  taskIds: string[];
  createdAt: string;
}

export type OutboxEntity = "task" | "case" | "note" | "event" | "setting";

export interface OutboxItem {
  id: string;
  entity: OutboxEntity;
  /** The record's id, or the key for a setting. */
  entityId: string;
  op: "upsert";
  /** JSON text of the record. */
  payload: string;
  queuedAt: string;
}

/** For each remote table, the newest `synced_at` pulled from it (canonical time text). */
export type PulledThrough = Readonly<Record<string, string>>;

export interface SyncState {
  /** Where each table's next pull starts; null when nothing was pulled (the next pull reads everything). */
  lastPulledAt: PulledThrough | null;
  projectUrl: string | null;
  publishableKey: string | null;
  userId: string | null;
  userEmail: string | null;
  ownerKey: string | null;
}

export interface TelemetryRecord {
  id: string;
  name: string;
  props: Record<string, unknown>;
  localHour: number;
  signedIn: boolean;
  queuedAt: string;
}
