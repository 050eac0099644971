// The database schema as numbered steps. A step is never changed or renumbered once released: a
// database at version n has run exactly steps 1..n, and the next launch runs the rest.
import type { BindValue } from "./handle";

/** The schema version this release writes and understands. */
export const SCHEMA_VERSION = 14;

/** One statement of a step: its text and, when it has parameters, their values. */
export type Statement = readonly [text: string, values?: readonly BindValue[]];

const TASK_V1 = `CREATE TABLE IF NOT EXISTS task (
  id TEXT PRIMARY KEY,
  title TEXT NOT NULL,
  notes TEXT,
  category TEXT NOT NULL DEFAULT 'other',
  urgency INTEGER NOT NULL DEFAULT 45,
  importance INTEGER NOT NULL DEFAULT 55,
  status TEXT NOT NULL DEFAULT 'open',
  due_at TEXT,
  remind_at TEXT,
  checkin_at TEXT,
  checkin_count INTEGER NOT NULL DEFAULT 0,
  calendar_bound INTEGER NOT NULL DEFAULT 0,
  source TEXT NOT NULL DEFAULT 'manual',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
)`;

const SETTINGS_V1 = `CREATE TABLE IF NOT EXISTS settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
)`;

const CASES_V2 = `CREATE TABLE IF NOT EXISTS cases (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  position INTEGER NOT NULL
)`;

const OUTBOX_V4 = `CREATE TABLE IF NOT EXISTS outbox (
  id TEXT PRIMARY KEY,
  entity TEXT NOT NULL,
  entity_id TEXT NOT NULL,
  op TEXT NOT NULL,
  payload TEXT NOT NULL,
  queued_at TEXT NOT NULL
)`;

const SYNC_STATE_V4 = `CREATE TABLE IF NOT EXISTS sync_state (
  id INTEGER PRIMARY KEY CHECK (id=1),
  last_pulled_at TEXT,
  project_url TEXT,
  publishable_key TEXT,
  user_id TEXT,
  user_email TEXT
)`;

const CHAT_MESSAGES_V6 = `CREATE TABLE IF NOT EXISTS chat_messages (
  id TEXT PRIMARY KEY,
  case_id TEXT NOT NULL,
  role TEXT NOT NULL,
  body TEXT NOT NULL,
  task_ids TEXT NOT NULL DEFAULT '[]',
  created_at TEXT NOT NULL
)`;

const TELEMETRY_OUTBOX_V8 = `CREATE TABLE IF NOT EXISTS telemetry_outbox (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  props TEXT NOT NULL DEFAULT '{}',
  local_hour INTEGER NOT NULL,
  signed_in INTEGER NOT NULL DEFAULT 0,
  queued_at TEXT NOT NULL
)`;

const EVENT_V10 = `CREATE TABLE IF NOT EXISTS event (
  id TEXT PRIMARY KEY,
  case_id TEXT,
  title TEXT NOT NULL,
  notes TEXT,
  location TEXT,
  starts_at TEXT NOT NULL,
  ends_at TEXT NOT NULL,
  all_day INTEGER NOT NULL DEFAULT 0,
  origin TEXT NOT NULL DEFAULT 'local',
  feed_id TEXT,
  uid TEXT,
  rrule TEXT,
  exdates TEXT,
  recurrence_id TEXT,
  series_id TEXT,
  status TEXT NOT NULL DEFAULT 'confirmed',
  colour TEXT,
  reminders TEXT NOT NULL DEFAULT '[]',
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  deleted_at TEXT
)`;

const CALENDAR_FEED_V10 = `CREATE TABLE IF NOT EXISTS calendar_feed (
  id TEXT PRIMARY KEY,
  url TEXT NOT NULL,
  label TEXT NOT NULL,
  colour TEXT,
  enabled INTEGER NOT NULL DEFAULT 1,
  etag TEXT,
  last_fetched_at TEXT,
  last_error TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
)`;

const NOTE_V14 = `CREATE TABLE IF NOT EXISTS note (
  id TEXT PRIMARY KEY,
  title TEXT NOT NULL DEFAULT '',
  body TEXT NOT NULL DEFAULT '',
  position INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  deleted_at TEXT
)`;

const RECOVERED_V14 = `CREATE TABLE IF NOT EXISTS recovered (
  id TEXT PRIMARY KEY,
  text TEXT NOT NULL,
  source TEXT NOT NULL,
  reason TEXT NOT NULL,
  created_at TEXT NOT NULL
)`;

/**
 * The statements of step `n` (1..SCHEMA_VERSION), `now` being the time of the run (ISO text).
 * Throws for a step number that does not exist.
 */
export function migrationStatements(n: number, now: string): Statement[] {
  switch (n) {
    case 1:
      return [[`${TASK_V1};\n${SETTINGS_V1};`]];
    case 2:
      return [
        [CASES_V2],
        ["INSERT OR IGNORE INTO cases (id,name,position) VALUES ('tasks','Tasks',0)"],
        ["ALTER TABLE task ADD COLUMN case_id TEXT NOT NULL DEFAULT 'tasks'"],
        ["ALTER TABLE task ADD COLUMN flag INTEGER NOT NULL DEFAULT 0"],
        ["ALTER TABLE task ADD COLUMN structuring TEXT NOT NULL DEFAULT 'none'"],
        ["ALTER TABLE task ADD COLUMN ai_new INTEGER NOT NULL DEFAULT 0"],
        ["INSERT OR IGNORE INTO settings (key,value) VALUES ('activeCaseId','tasks')"],
      ];
    case 3:
      return [["INSERT OR IGNORE INTO settings (key,value) VALUES ('pendingArchiveDays','30')"]];
    case 4:
      return [
        ["ALTER TABLE task ADD COLUMN deleted_at TEXT"],
        ["ALTER TABLE cases ADD COLUMN updated_at TEXT NOT NULL DEFAULT ''"],
        ["ALTER TABLE cases ADD COLUMN deleted_at TEXT"],
        [OUTBOX_V4],
        [SYNC_STATE_V4],
        ["UPDATE cases SET updated_at = $1 WHERE updated_at = ''", [now]],
      ];
    case 5:
      return [
        ["ALTER TABLE task ADD COLUMN sort_order REAL"],
        ["ALTER TABLE task ADD COLUMN parent_id TEXT"],
        ["ALTER TABLE task ADD COLUMN kind TEXT NOT NULL DEFAULT 'task'"],
      ];
    case 6:
      return [[CHAT_MESSAGES_V6]];
    case 7:
      return [["ALTER TABLE sync_state ADD COLUMN owner_key TEXT"], ["ALTER TABLE outbox ADD COLUMN owner_key TEXT"]];
    case 8:
      return [
        [TELEMETRY_OUTBOX_V8],
        ["CREATE INDEX IF NOT EXISTS telemetry_outbox_queued_idx ON telemetry_outbox (queued_at)"],
      ];
    case 9:
      return [
        ["ALTER TABLE task ADD COLUMN planned_at TEXT"],
        ["ALTER TABLE task ADD COLUMN planned_mins INTEGER"],
        ["ALTER TABLE task ADD COLUMN project_data TEXT"],
      ];
    case 10:
      return [
        [EVENT_V10],
        ["CREATE INDEX IF NOT EXISTS event_range_idx ON event (starts_at, ends_at)"],
        ["CREATE INDEX IF NOT EXISTS event_feed_idx ON event (feed_id)"],
        [
          "CREATE UNIQUE INDEX IF NOT EXISTS event_feed_uid_idx ON event (feed_id, uid, recurrence_id) WHERE feed_id IS NOT NULL",
        ],
        [CALENDAR_FEED_V10],
        ["INSERT OR IGNORE INTO settings (key,value) VALUES ('calendarShowTasks','1')"],
      ];
    case 11:
      // The old default hotkey list took chords other programs own; a user's own list is kept.
      return [
        [
          "UPDATE settings SET value = $1 WHERE key = 'panel.hotkeys' AND value = $2",
          ["Alt+Shift+Space,Pause", "Alt+Space,Ctrl+Space"],
        ],
      ];
    case 12:
      return [["ALTER TABLE task ADD COLUMN brief_pinned INTEGER NOT NULL DEFAULT 0"]];
    case 13:
      return [
        ["ALTER TABLE task ADD COLUMN keep_private INTEGER NOT NULL DEFAULT 0"],
        ["ALTER TABLE cases ADD COLUMN keep_private INTEGER NOT NULL DEFAULT 0"],
      ];
    case 14:
      return [[NOTE_V14], [RECOVERED_V14], ["CREATE INDEX IF NOT EXISTS idx_recovered_created ON recovered (created_at DESC)"]];
    default:
      throw new Error(`no migration step ${n}`);
  }
}
