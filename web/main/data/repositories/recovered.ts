// History: captures that could not be filed. Kept on this device only, deleted outright.
import { database } from "../db";
import { recoveredFromRow, type Row } from "../mappers";
import { newId, nowIso } from "../outbox";
import type { RecoveredCapture } from "../records";

export async function keepRecovered(source: RecoveredCapture["source"], reason: string, text: string): Promise<RecoveredCapture> {
  const record: RecoveredCapture = { id: newId(), text, source, reason, createdAt: nowIso() };
  await database().execute("INSERT INTO recovered (id,text,source,reason,created_at) VALUES ($1,$2,$3,$4,$5)", [
    record.id,
    record.text,
    record.source,
    record.reason,
    record.createdAt,
  ]);
  return record;
}

export async function loadRecovered(limit = 50): Promise<RecoveredCapture[]> {
  const rows = await database().select<Row>("SELECT * FROM recovered ORDER BY created_at DESC LIMIT $1", [limit]);
  return rows.map(recoveredFromRow);
}

export async function forgetRecovered(id: string): Promise<void> {
  await database().execute("DELETE FROM recovered WHERE id = $1", [id]);
}
