// Settings rows that belong to one view's own memory (the day planner's hour height, the
// calendar's filters): texts read and written as they are, neither validated nor synced. The typed,
// validated settings go through settings.ts instead.
import { database } from "../db";

const WRITE = "INSERT OR REPLACE INTO settings (key,value) VALUES ($1,$2)";

/** The stored text of `key`, or null without a row. Rejects with the database's error. */
export async function readRawSetting(key: string): Promise<string | null> {
  const rows = await database().select<{ value: unknown }>("SELECT value FROM settings WHERE key = $1", [key]);
  return rows.length > 0 ? String(rows[0].value) : null;
}

/** The stored texts of those of `keys` that have a row. Rejects with the database's error. */
export async function readRawSettings(keys: readonly string[]): Promise<Map<string, string>> {
  const placeholders = keys.map((_, i) => `$${i + 1}`).join(", ");
  const rows = await database().select<{ key: string; value: unknown }>(`SELECT key, value FROM settings WHERE key IN (${placeholders})`, [...keys]);
  return new Map(rows.map((r) => [r.key, String(r.value)]));
}

/** Stores `value` under `key` as it is. Rejects with the database's error. */
export async function writeRawSetting(key: string, value: string): Promise<void> {
  await database().execute(WRITE, [key, value]);
}
