// The sync connection (one row) and the two sync markers kept in the settings table.
import { database } from "../db";
import { pulledThroughText, syncStateFromRow, type Row } from "../mappers";
import type { SyncState } from "../records";
import { BUILT_IN_PROJECT_URL, BUILT_IN_PUBLISHABLE_KEY, hostedProjectUrl } from "../../services/addresses";

export { BUILT_IN_PROJECT_URL, BUILT_IN_PUBLISHABLE_KEY };

/** The stored sync state, or null; an empty address or key falls back to the built-in one. */
export async function readSyncState(): Promise<SyncState | null> {
  const rows = await database().select<Row>("SELECT * FROM sync_state WHERE id = 1");
  if (rows.length === 0) return null;
  const state = syncStateFromRow(rows[0]);
  return {
    ...state,
    projectUrl: state.projectUrl || hostedProjectUrl(),
    publishableKey: state.publishableKey || BUILT_IN_PUBLISHABLE_KEY,
  };
}

export async function writeSyncState(state: SyncState): Promise<void> {
  await database().execute(
    "INSERT OR REPLACE INTO sync_state (id,last_pulled_at,project_url,publishable_key,user_id,user_email,owner_key) VALUES (1,$1,$2,$3,$4,$5,$6)",
    [pulledThroughText(state.lastPulledAt), state.projectUrl, state.publishableKey, state.userId, state.userEmail, state.ownerKey],
  );
}

export async function clearSyncState(): Promise<void> {
  await database().execute("DELETE FROM sync_state WHERE id = 1");
}

async function readSetting(key: string): Promise<string | null> {
  const rows = await database().select<{ value: string }>("SELECT value FROM settings WHERE key = $1", [key]);
  return rows.length > 0 ? rows[0].value : null;
}

async function writeSetting(key: string, value: string): Promise<void> {
  await database().execute("INSERT OR REPLACE INTO settings (key,value) VALUES ($1,$2)", [key, value]);
}

/** The owner key of the account whose data this device holds, or null. */
export const readLastOwnerKey = (): Promise<string | null> => readSetting("lastSyncOwnerKey");
export const writeLastOwnerKey = (key: string): Promise<void> => writeSetting("lastSyncOwnerKey", key);

/** The start time of the last complete sync run; null when missing or empty. */
export async function readSyncedThrough(): Promise<string | null> {
  return (await readSetting("syncedThrough")) || null;
}
export const writeSyncedThrough = (value: string): Promise<void> => writeSetting("syncedThrough", value);

export async function clearSyncedThrough(): Promise<void> {
  await database().execute("UPDATE settings SET value = '' WHERE key = $1", ["syncedThrough"]);
}
