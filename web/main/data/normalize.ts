// Stale state a previous run can leave behind, cleared once per launch after the migration.
import { inTransaction, type SqlHandle } from "./handle";

const DAY_MS = 86_400_000;
const DEFAULT_ARCHIVE_DAYS = 30;
/** Chat messages are kept this many days. */
export const CHAT_KEEP_DAYS = 10;

const UNKEPT_SUGGESTION = "ai_new=1 AND status='open' AND created_at < $1 AND deleted_at IS NULL";

/**
 * Marks background sorts that were running as failed, archives AI suggestions older than the
 * pendingArchiveDays setting (30 when missing or not a positive number) that were never kept,
 * and deletes chat messages older than 10 days. Answers the ids of the archived tasks. The
 * archive's select and update run in one transaction, so the ids answered are exactly the tasks
 * archived. Rejects with the SQL service's error; steps already done stay done.
 */
export async function normalizeOnLaunch(handle: SqlHandle, now: Date = new Date()): Promise<string[]> {
  await handle.execute("UPDATE task SET structuring='failed' WHERE structuring='running'");

  const rows = await handle.select<{ value: string }>("SELECT value FROM settings WHERE key='pendingArchiveDays'");
  const parsed = rows.length > 0 ? parseInt(String(rows[0].value), 10) : NaN;
  const days = Number.isFinite(parsed) && parsed > 0 ? parsed : DEFAULT_ARCHIVE_DAYS;
  const cutoff = new Date(now.getTime() - days * DAY_MS).toISOString();
  const nowText = now.toISOString();

  const archived = await inTransaction(handle, async (tx) => {
    const found = await tx.select<{ id: string }>(`SELECT id FROM task WHERE ${UNKEPT_SUGGESTION}`, [cutoff]);
    if (found.length > 0) {
      await tx.execute(`UPDATE task SET status='archived', updated_at=$2 WHERE ${UNKEPT_SUGGESTION}`, [cutoff, nowText]);
    }
    return found.map((row) => row.id);
  });

  const chatCutoff = new Date(now.getTime() - CHAT_KEEP_DAYS * DAY_MS).toISOString();
  await handle.execute("DELETE FROM chat_messages WHERE created_at < $1", [chatCutoff]);
  return archived;
}
