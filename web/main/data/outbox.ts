// The outbox: the queue of local changes to synced records that the sync engine pushes. Rows are
// added only while the database handle's capture is on (a signed-in account is connected on this
// device), each tied to the owner key of the account it was made for.
import { database } from "./db";
import type { SqlHandle } from "./handle";
import { outboxFromRow } from "./mappers";
import type { OutboxEntity, OutboxItem } from "./records";

export const newId = (): string => crypto.randomUUID();
export const nowIso = (): string => new Date().toISOString();

/**
 * Queues one change while the capture is on with an owner key, then runs the change callback;
 * does nothing otherwise. `on` is the handle to write through (a transaction's, when the change
 * is part of one). Rejects with the SQL service's error.
 */
export async function enqueueOutbox(
  entity: OutboxEntity,
  entityId: string,
  op: "upsert",
  payload: unknown,
  on: SqlHandle = database(),
): Promise<void> {
  const current = database().outbox.current();
  if (!current || !current.ownerKey) return;
  await on.execute(
    "INSERT INTO outbox (id,entity,entity_id,op,payload,queued_at,owner_key) VALUES ($1,$2,$3,$4,$5,$6,$7)",
    [newId(), entity, entityId, op, JSON.stringify(payload), nowIso(), current.ownerKey],
  );
  current.onChange();
}

/** Whether changes are queued now (the capture is on with an owner key). */
export const outboxCapturing = (): boolean => Boolean(database().outbox.current()?.ownerKey);

/** Outbox rows one statement writes at most (7 values each). */
const OUTBOX_ROWS_PER_STATEMENT = 500;

/**
 * `enqueueOutbox` of many records of one kind, each queued under its `id`: a few multi-row
 * statements (one round trip per 500 records rather than one each), in the given order, then the
 * change callback once. Does nothing while the capture is off.
 */
export async function enqueueOutboxAll(
  entity: OutboxEntity,
  records: ReadonlyArray<{ id: string }>,
  on: SqlHandle = database(),
): Promise<void> {
  const current = database().outbox.current();
  if (!current || !current.ownerKey || records.length === 0) return;
  const queuedAt = nowIso();
  for (let at = 0; at < records.length; at += OUTBOX_ROWS_PER_STATEMENT) {
    const chunk = records.slice(at, at + OUTBOX_ROWS_PER_STATEMENT);
    await on.execute(
      `INSERT INTO outbox (id,entity,entity_id,op,payload,queued_at,owner_key) VALUES ${chunk.map(() => "(?,?,?,?,?,?,?)").join(",")}`,
      chunk.flatMap((record) => [newId(), entity, record.id, "upsert", JSON.stringify(record), queuedAt, current.ownerKey]),
    );
  }
  current.onChange();
}

/** The owner's queued changes, oldest first; of two queued in one millisecond, the one queued first. */
export async function readOutbox(ownerKey: string): Promise<OutboxItem[]> {
  const rows = await database().select("SELECT * FROM outbox WHERE owner_key = $1 ORDER BY queued_at, rowid", [ownerKey]);
  return rows.map(outboxFromRow);
}

export async function deleteOutboxItems(ids: readonly string[], ownerKey: string): Promise<void> {
  for (const id of ids) {
    await database().execute("DELETE FROM outbox WHERE id = $1 AND owner_key = $2", [id, ownerKey]);
  }
}

/** Ties rows queued before owner keys existed to `ownerKey`. */
export async function adoptOwnerlessOutbox(ownerKey: string): Promise<void> {
  await database().execute("UPDATE outbox SET owner_key = $1 WHERE owner_key IS NULL", [ownerKey]);
}
