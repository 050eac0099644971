// The reads and writes the sync engine and the account flows need beyond the per-record
// repositories: update times to compare with the server, whole tables to upload, what changed since
// a time, the synced settings, and the merge of local cases into the account's.
import { database } from "../db";
import { caseFromRow, eventFromRow, noteFromRow, taskFromRow, type Row } from "../mappers";
import { DEFAULT_CASE_ID, type CalendarEvent, type Case, type Note, type Task } from "../records";
import { SYNCED_SETTING_KEYS } from "../settings";
import { CASE_COLUMN_LIST, IDS_PER_STATEMENT, plainPlaceholders } from "./statements";

/** The local tables of synced records. */
export type SyncedTable = "task" | "cases" | "note" | "event";

/** id → updated_at of every row of the table, deleted ones included. */
export async function localUpdateTimes(table: SyncedTable): Promise<Map<string, string>> {
  const rows = await database().select<{ id: string; updated_at: string }>(`SELECT id, updated_at FROM ${table}`);
  return new Map(rows.map((r) => [String(r.id), String(r.updated_at)]));
}

/** id → updated_at of the rows with these ids that exist. */
export async function localUpdateTimesOf(table: SyncedTable, ids: readonly string[]): Promise<Map<string, string>> {
  const found = new Map<string, string>();
  for (let at = 0; at < ids.length; at += IDS_PER_STATEMENT) {
    const chunk = ids.slice(at, at + IDS_PER_STATEMENT);
    const rows = await database().select<{ id: string; updated_at: string }>(
      `SELECT id, updated_at FROM ${table} WHERE id IN (${plainPlaceholders(chunk.length)})`,
      chunk,
    );
    for (const r of rows) found.set(String(r.id), String(r.updated_at));
  }
  return found;
}

/** Rows of the local task table, deleted ones included. */
export async function countLocalTasks(): Promise<number> {
  const [{ n }] = await database().select<{ n: number }>("SELECT COUNT(*) AS n FROM task");
  return Number(n);
}

export interface LocalRecords {
  cases: Case[];
  tasks: Task[];
  notes: Note[];
  /** Only the user's own events: feed events never leave the device. */
  events: CalendarEvent[];
}

/** Every synced record (deleted ones and the default case included); with `since`, only those updated after it. */
export async function localRecords(since?: string): Promise<LocalRecords> {
  const values = since === undefined ? [] : [since];
  const rows = (table: string, columns: string, conditions: string[] = []) => {
    const all = since === undefined ? conditions : [...conditions, "updated_at > $1"];
    const where = all.length > 0 ? ` WHERE ${all.join(" AND ")}` : "";
    return database().select<Row>(`SELECT ${columns} FROM ${table}${where}`, values);
  };
  return {
    cases: (await rows("cases", CASE_COLUMN_LIST)).map(caseFromRow),
    tasks: (await rows("task", "*")).map(taskFromRow),
    notes: (await rows("note", "*")).map(noteFromRow),
    events: (await rows("event", "*", ["origin = 'local'"])).map(eventFromRow),
  };
}

/** The synced settings that have a stored value, in the order of SYNCED_SETTING_KEYS. */
export async function localSyncedSettings(): Promise<Array<{ key: string; value: string }>> {
  const rows = await database().select<{ key: string; value: string }>(
    `SELECT key, value FROM settings WHERE key IN (${plainPlaceholders(SYNCED_SETTING_KEYS.length)})`,
    [...SYNCED_SETTING_KEYS],
  );
  return SYNCED_SETTING_KEYS.flatMap((key) => rows.filter((r) => r.key === key).map((r) => ({ key, value: String(r.value) })));
}

/** Stores a setting that came from the account (validated by the caller; not queued for sync). */
export async function writePulledSetting(key: string, value: string): Promise<void> {
  await database().execute("INSERT OR REPLACE INTO settings (key,value) VALUES ($1,$2)", [key, value]);
}

/**
 * Folds local cases into the account's cases of the same name: for each live local case other
 * than the default whose name (trimmed, any case) names an account case with another id, its
 * tasks move to that case (made private when the local case was) and the local case is
 * soft-deleted, all stamped `now`. One transaction: a failure leaves every case and task as it was.
 */
export async function mergeCasesByName(accountCaseIds: ReadonlyMap<string, string>, now: string): Promise<void> {
  await database().transaction(async (tx) => {
    const local = await tx.select<{ id: string; name: string; keep_private: number }>(
      "SELECT id, name, keep_private FROM cases WHERE deleted_at IS NULL AND id <> $1",
      [DEFAULT_CASE_ID],
    );
    for (const c of local) {
      const target = accountCaseIds.get(String(c.name).trim().toLowerCase());
      if (target === undefined || target === c.id) continue;
      const makePrivate = Number(c.keep_private) === 1 ? ", keep_private = 1" : "";
      await tx.execute(`UPDATE task SET case_id = $1, updated_at = $2${makePrivate} WHERE case_id = $3`, [target, now, c.id]);
      await tx.execute("UPDATE cases SET deleted_at = $1, updated_at = $1 WHERE id = $2", [now, c.id]);
    }
  });
}
