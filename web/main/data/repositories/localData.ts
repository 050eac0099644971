// Wiping this device's data when it is bound to an account. Each wipe is one transaction: a
// failure part-way leaves every table as it was instead of, say, tasks gone and notes kept.
// The caller asks for the labelled backup first and does not call these when it failed.
import { database } from "../db";

/** Starting fresh from the account: tasks, cases but the default, local events, notes, outbox. History and feed events stay. */
export async function wipeLocalDataForFreshStart(): Promise<void> {
  await database().transaction(async (tx) => {
    await tx.execute("DELETE FROM task");
    await tx.execute("DELETE FROM cases WHERE id <> 'tasks'");
    await tx.execute("DELETE FROM event WHERE origin = 'local'");
    await tx.execute("DELETE FROM note");
    await tx.execute("DELETE FROM outbox");
  });
}

/**
 * Handing the device to another account: every task, case but the default, event, feed, note,
 * History entry and outbox row goes; the pull watermark and syncedThrough are cleared and the new
 * owner key recorded, so the device is never left bound to the old owner with the data gone.
 */
export async function wipeLocalDataForOwnerSwitch(newOwnerKey: string): Promise<void> {
  await database().transaction(async (tx) => {
    for (const table of ["task", "event", "calendar_feed", "note", "recovered", "outbox"]) {
      await tx.execute(`DELETE FROM ${table}`);
    }
    await tx.execute("DELETE FROM cases WHERE id <> 'tasks'");
    await tx.execute("UPDATE sync_state SET last_pulled_at = NULL WHERE id = 1");
    await tx.execute("UPDATE settings SET value = '' WHERE key = $1", ["syncedThrough"]);
    await tx.execute("INSERT OR REPLACE INTO settings (key,value) VALUES ($1,$2)", ["lastSyncOwnerKey", newOwnerKey]);
  });
}
