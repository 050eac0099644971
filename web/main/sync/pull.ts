// Pulling what changed on the server since the last run: every table from the one watermark on,
// in pages; the rows newer than the local ones are stored, the synced settings applied, the
// watermark moved past everything fetched, and the lists that changed reloaded.
import { remoteIsoTime } from "../data/codecs";
import type { Row } from "../data/mappers";
import { localUpdateTimes, writePulledSetting } from "../data/repositories/syncRows";
import { readSyncState, writeSyncState } from "../data/repositories/syncState";
import { parseSetting, isSyncedSetting } from "../data/settings";
import { useStore } from "../data/store";
import { newerRemoteRows } from "../data/syncCompare";
import { validateSetting } from "../data/validation";
import { wellFormed } from "../../shared/cutText";
import { reloadLists, type SyncedList } from "./lists";
import { tableFailure } from "./serviceErrors";
import { errorText, type SyncRun } from "./syncRun";
import { RECORD_TABLES, SETTINGS_TABLE, type RecordTable } from "./syncTables";

export const PAGE_ROWS = 1_000;
export const MAX_PAGES = 1_000;
/** Pulled records stored by one statement at most. */
const SAVE_BATCH = 500;

/** A readable time as canonical text, or null. */
function timeOrNull(value: unknown): string | null {
  try {
    return remoteIsoTime(value) ?? null;
  } catch {
    return null;
  }
}

/**
 * A pulled value with every text in it, nested ones and keys included, made storable: a lone
 * surrogate (half of an emoji another client cut in two) becomes U+FFFD. The bridge refuses any
 * command that carries one, which would fail every row of the statement and the whole run.
 */
function repaired(value: unknown): unknown {
  if (typeof value === "string") return wellFormed(value);
  if (Array.isArray(value)) return value.map(repaired);
  if (typeof value === "object" && value !== null) return Object.fromEntries(Object.entries(value).map(([k, v]) => [wellFormed(k), repaired(v)]));
  return value;
}

function skipped(entity: string, id: unknown, reason: string, run: SyncRun): void {
  console.warn(`[sync] skipped a pulled ${entity} row`, id, reason);
  run.lose();
}

/**
 * Every row of `table` with a synced_at at or after the watermark (all rows without one), by
 * synced_at and then key, 1,000 rows a page. Raises "pull <table>: <message>" for a failed page,
 * and gives up after 1,000 full pages (a server that ignores the range would never end).
 */
export async function fetchTablePages(run: SyncRun, table: string, watermark: string | null, key: string): Promise<Row[]> {
  const rows: Row[] = [];
  for (let page = 0; page < MAX_PAGES; page++) {
    run.check();
    let query = run.client().from(table).select("*");
    if (watermark) query = query.gte("synced_at", watermark);
    const { data, error, status } = await query
      .order("synced_at", { ascending: true })
      .order(key, { ascending: true })
      .range(page * PAGE_ROWS, page * PAGE_ROWS + PAGE_ROWS - 1);
    if (error) throw tableFailure(`pull ${table}`, { error, status });
    const got = (data ?? []) as Row[];
    for (const row of got) rows.push(row);
    if (got.length < PAGE_ROWS) return rows;
  }
  throw new Error(`pull ${table}: too many pages — server ignored the range request`);
}

/**
 * Stores the pulled rows that are new here or newer than the local row; answers how many were
 * saved. A row without an id or a readable updated_at, or that cannot be read or validated, is
 * skipped with a console warning; a failure to store raises.
 */
export async function applyPulledRows(run: SyncRun, table: RecordTable<unknown>, rows: readonly Row[]): Promise<number> {
  if (rows.length === 0) return 0;
  const local = await localUpdateTimes(table.local);
  const candidates: Array<{ id: string; updated_at: string; row: Row }> = [];
  for (const pulled of rows) {
    const row = repaired(pulled) as Row;
    const updatedAt = timeOrNull(row.updated_at);
    if (typeof row.id !== "string" || row.id === "" || updatedAt === null) {
      skipped(table.entity, row.id, "missing id or updated_at", run);
      continue;
    }
    candidates.push({ id: row.id, updated_at: updatedAt, row });
  }
  const records: Array<{ id: string; record: unknown }> = [];
  for (const { id, row } of newerRemoteRows(local, candidates)) {
    try {
      records.push({ id, record: table.read(row) });
    } catch (error) {
      skipped(table.entity, id, errorText(error), run);
    }
  }
  // The readers ran the save's validators already: what is left is stored, 500 records a statement.
  for (let at = 0; at < records.length; at += SAVE_BATCH) {
    run.check();
    await table.save(records.slice(at, at + SAVE_BATCH).map((r) => r.record));
  }
  return records.length;
}

/**
 * Stores and applies the pulled synced settings, in order. A setting with a queued local change
 * keeps the local value when the change is newer than the row, or the row has no readable time.
 * A value that is not a text within the settings' length limits is skipped. A number outside its
 * range is kept as pulled: the store's reader holds it within its bounds (25 rows apply as 10),
 * as it does for any stored value, so another device's newer range is not thrown away here.
 */
/** Checked as any setting text: a string within the length limit, no per-key range. */
const PULLED_SETTING_CHECK = "pulledSetting";

async function applyPulledSettings(run: SyncRun, rows: readonly Row[], queuedTimes: ReadonlyMap<string, string | null>): Promise<void> {
  for (const pulled of rows) {
    const row = repaired(pulled) as Row;
    const key = row.key;
    if (typeof key !== "string" || !isSyncedSetting(key)) continue;
    const rowTime = timeOrNull(row.updated_at);
    if (queuedTimes.has(key)) {
      const queued = queuedTimes.get(key) ?? null;
      if (rowTime === null || (queued !== null && queued > rowTime)) continue;
    }
    let value: string;
    try {
      value = validateSetting(PULLED_SETTING_CHECK, row.value === null || row.value === undefined ? "" : String(row.value));
    } catch (error) {
      console.warn("[sync] skipped a pulled setting row", key, errorText(error));
      run.lose();
      continue;
    }
    run.check();
    await writePulledSetting(key, value);
    const store = useStore.getState();
    if (key === "briefMax") store.setSettings({ briefMax: parseSetting("briefMax", value) });
    if (key === "pendingArchiveDays") store.setSettings({ pendingArchiveDays: parseSetting("pendingArchiveDays", value) });
  }
}

/**
 * The pull of one run. `queuedSettingTimes`: for each setting with a queued local change, the
 * updatedAt of its latest change (null when it has none).
 */
export async function pullChanges(run: SyncRun, queuedSettingTimes: ReadonlyMap<string, string | null>): Promise<void> {
  const watermark = (await readSyncState())?.lastPulledAt ?? null;
  let newest = watermark;
  const note = (rows: readonly Row[]) => {
    for (const row of rows) {
      const stamp = timeOrNull(row.synced_at);
      if (stamp !== null && (newest === null || stamp > newest)) newest = stamp;
    }
  };
  const changed = new Set<SyncedList>();
  for (const table of RECORD_TABLES) {
    const rows = await fetchTablePages(run, table.remote, watermark, table.key);
    note(rows);
    if ((await applyPulledRows(run, table, rows)) > 0) changed.add(table.list);
  }
  const settings = await fetchTablePages(run, SETTINGS_TABLE.remote, watermark, SETTINGS_TABLE.key);
  note(settings);
  await applyPulledSettings(run, settings, queuedSettingTimes);

  run.check();
  const state = await readSyncState();
  if (state && newest !== watermark) await writeSyncState({ ...state, lastPulledAt: newest });
  if (changed.size > 0) await reloadLists(changed);
}
