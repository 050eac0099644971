// Statement texts built from this program's own column lists: placeholders only, never values.
import { columnNames, EVENT_COLUMNS, NOTE_COLUMNS, TASK_COLUMNS } from "../mappers";

export const placeholders = (count: number, from = 1): string => Array.from({ length: count }, (_, i) => `$${i + from}`).join(",");

const replaceInto = (table: string, columns: readonly string[]): string =>
  `INSERT OR REPLACE INTO ${table} (${columns.join(",")}) VALUES (${placeholders(columns.length)})`;

export const TASK_COLUMN_NAMES = columnNames(TASK_COLUMNS);
export const NOTE_COLUMN_NAMES = columnNames(NOTE_COLUMNS);
export const EVENT_COLUMN_NAMES = columnNames(EVENT_COLUMNS);
export const CASE_COLUMN_LIST = "id, name, position, updated_at, deleted_at, keep_private";

export const REPLACE_TASK = replaceInto("task", TASK_COLUMN_NAMES);

/** Rows of tasks one statement writes at most (28 values each, well within SQLite's 32,766). */
export const TASKS_PER_STATEMENT = 500;

/** Ids one statement binds at most (in an IN list). */
export const IDS_PER_STATEMENT = 500;

/**
 * "?,?,…": `count` plain placeholders. SQLite numbers those as it reads them, while every "$N" is
 * looked up among the names read before it, which made a 14,000-value statement take over a second
 * to prepare.
 */
export const plainPlaceholders = (count: number): string => Array.from({ length: count }, () => "?").join(",");

/** INSERT OR REPLACE of `rows` tasks in one statement, their values one row after another. */
export function replaceTasks(rows: number): string {
  const row = `(${plainPlaceholders(TASK_COLUMN_NAMES.length)})`;
  const values = Array.from({ length: rows }, () => row);
  return `INSERT OR REPLACE INTO task (${TASK_COLUMN_NAMES.join(",")}) VALUES ${values.join(",")}`;
}
export const REPLACE_NOTE = replaceInto("note", NOTE_COLUMN_NAMES);
