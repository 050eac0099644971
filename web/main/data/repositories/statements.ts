// Statement texts built from this program's own column lists: placeholders only, never values.
import { columnNames, EVENT_COLUMNS, NOTE_COLUMNS, TASK_COLUMNS } from "../mappers";

export const placeholders = (count: number): string => Array.from({ length: count }, (_, i) => `$${i + 1}`).join(",");

const replaceInto = (table: string, columns: readonly string[]): string =>
  `INSERT OR REPLACE INTO ${table} (${columns.join(",")}) VALUES (${placeholders(columns.length)})`;

export const TASK_COLUMN_NAMES = columnNames(TASK_COLUMNS);
export const NOTE_COLUMN_NAMES = columnNames(NOTE_COLUMNS);
export const EVENT_COLUMN_NAMES = columnNames(EVENT_COLUMNS);
export const CASE_COLUMN_LIST = "id, name, position, updated_at, deleted_at, keep_private";

export const REPLACE_TASK = replaceInto("task", TASK_COLUMN_NAMES);
export const REPLACE_NOTE = replaceInto("note", NOTE_COLUMN_NAMES);
export const REPLACE_EVENT = replaceInto("event", EVENT_COLUMN_NAMES);
