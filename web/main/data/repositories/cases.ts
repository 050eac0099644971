// Cases: the named lists tasks belong to. The default case 'tasks' always exists.
import { database } from "../db";
import type { SqlHandle } from "../handle";
import { caseFromRow, caseRowValues, CASE_COLUMNS, columnNames, type Row } from "../mappers";
import { writeIfNewer } from "./ifNewer";
import { enqueueOutbox, enqueueOutboxAll, newId, nowIso, outboxCapturing } from "../outbox";
import { DEFAULT_CASE_ID, type Case } from "../records";
import { validateCaseName } from "../validation";
import { CASE_COLUMN_LIST } from "./statements";
import { readTasks } from "./tasks";

export const DEFAULT_CASE_UNDELETABLE = "The default case cannot be deleted.";

async function readCase(id: string, on: SqlHandle = database()): Promise<Case | null> {
  const rows = await on.select<Row>(`SELECT ${CASE_COLUMN_LIST} FROM cases WHERE id = $1`, [id]);
  return rows.length > 0 ? caseFromRow(rows[0]) : null;
}

async function reloadAndEnqueueCase(id: string, on: SqlHandle = database()): Promise<void> {
  const found = await readCase(id, on);
  if (found) await enqueueOutbox("case", id, "upsert", found, on);
}

/** Cases not deleted, by position, then name. */
export async function loadCases(): Promise<Case[]> {
  const rows = await database().select<Row>(
    `SELECT ${CASE_COLUMN_LIST} FROM cases WHERE deleted_at IS NULL ORDER BY position, name`,
  );
  return rows.map(caseFromRow);
}

/** A new case after every other (deleted ones count), written and queued. Throws ValidationError for a blank name. */
export async function createCase(name: string): Promise<Case> {
  const clean = validateCaseName(name);
  const [{ p }] = await database().select<{ p: number }>("SELECT COALESCE(MAX(position),0)+1 AS p FROM cases");
  const record: Case = { id: newId(), name: clean, position: Number(p), updatedAt: nowIso(), keepPrivate: false };
  await database().execute("INSERT INTO cases (id,name,position,updated_at) VALUES ($1,$2,$3,$4)", [
    record.id,
    record.name,
    record.position,
    record.updatedAt,
  ]);
  await enqueueOutbox("case", record.id, "upsert", record);
  return record;
}

export async function renameCase(id: string, name: string): Promise<void> {
  const clean = validateCaseName(name);
  await database().execute("UPDATE cases SET name = $1, updated_at = $2 WHERE id = $3", [clean, nowIso(), id]);
  await reloadAndEnqueueCase(id);
}

export async function setCasePrivate(id: string, flag: boolean): Promise<void> {
  await database().execute("UPDATE cases SET keep_private = $1, updated_at = $2 WHERE id = $3", [flag ? 1 : 0, nowIso(), id]);
  await reloadAndEnqueueCase(id);
}

/**
 * Moves every task of the case (deleted ones too) to the default case, private when the case was
 * private, soft-deletes the case and queues the moved tasks and then the case. All of it is one
 * transaction: a failure leaves the case and its tasks as they were. The default case is refused
 * with "The default case cannot be deleted." and nothing changes.
 */
export async function deleteCase(id: string): Promise<void> {
  if (id === DEFAULT_CASE_ID) throw new Error(DEFAULT_CASE_UNDELETABLE);
  const now = nowIso();
  await database().transaction(async (tx) => {
    const found = await tx.select<{ keep_private: number }>("SELECT keep_private FROM cases WHERE id = $1", [id]);
    const wasPrivate = found.length > 0 && Number(found[0].keep_private) === 1;
    const tasks = await tx.select<{ id: string }>("SELECT id FROM task WHERE case_id = $1", [id]);
    if (wasPrivate) {
      await tx.execute("UPDATE task SET case_id = $1, updated_at = $2, keep_private = 1 WHERE case_id = $3", [DEFAULT_CASE_ID, now, id]);
    } else {
      await tx.execute("UPDATE task SET case_id = $1, updated_at = $2 WHERE case_id = $3", [DEFAULT_CASE_ID, now, id]);
    }
    await tx.execute("UPDATE cases SET deleted_at = $1, updated_at = $1 WHERE id = $2", [now, id]);
    if (outboxCapturing()) await enqueueOutboxAll("task", await readTasks(tasks.map((t) => t.id), tx), tx);
    await reloadAndEnqueueCase(id, tx);
  });
}

/** Writes pulled cases, each only when strictly newer than the stored one. Never queues. */
export async function applyRemoteCases(records: readonly Case[]): Promise<void> {
  await writeIfNewer("cases", columnNames(CASE_COLUMNS), records.map(caseRowValues));
}

export const applyRemoteCase = (record: Case): Promise<void> => applyRemoteCases([record]);
