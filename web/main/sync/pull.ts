// Pulling what changed on the server since the last run: each table from its own watermark on,
// in pages; the rows newer than the local ones are stored, the synced settings applied, each
// table's watermark moved past what was read from it, and the lists that changed reloaded.
//
// Why no row is skipped. The server stamps every write with `synced_at` from one clock for all
// tables, under a lock it holds until the write commits (tools/service-standin/hosted_schema.sql
// is the project's schema): stamps grow in commit order, so once a read has seen a row stamped s,
// every row stamped before s is committed and visible to it. A table is read in (synced_at, key)
// order from its watermark on (at or after it: rows at the watermark come again, harmlessly),
// and each further page starts strictly after the last row of the page before, never at an
// offset: a row edited meanwhile leaves its place and comes again later with its new stamp,
// and nothing that is still to come moves forward into the pages already read. A table's
// watermark becomes the newest stamp read from that table only. So a row committed before the
// pull of its table ended has been read, or carries a stamp above that table's watermark and
// the next pull reads it. (One watermark for all tables was not enough: a row written to a
// table pulled early, while a later table was being pulled, fell below the stamps read from the
// later table and was never asked for again.)
import { remoteIsoTime } from "../data/codecs";
import type { Row } from "../data/mappers";
import { localUpdateTimes, writePulledSetting } from "../data/repositories/syncRows";
import { readSyncState, writeSyncState } from "../data/repositories/syncState";
import type { PulledThrough } from "../data/records";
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

/** A value for a filter of the table API, quoted: times and keys hold its reserved characters. */
const quoted = (value: string): string => `"${value.replace(/[\\"]/g, (c) => `\\${c}`)}"`;

/** The filter for the rows after `row` in (synced_at, key) order, its stamp as the server wrote it. */
function after(row: Row, key: string): string {
  const stamp = quoted(String(row.synced_at));
  return `synced_at.gt.${stamp},and(synced_at.eq.${stamp},${key}.gt.${quoted(String(row[key]))})`;
}

/**
 * Every row of `table` with a synced_at at or after the watermark (all rows without one), by
 * synced_at and then key, a page at a time, each page after the last row of the one before.
 * Raises "pull <table>: <message>" for a failed page (see tableFailure), and gives up after 1,000
 * full pages (a server that ignores the filter would never end).
 */
export async function fetchTablePages(run: SyncRun, table: string, watermark: string | null, key: string): Promise<Row[]> {
  const rows: Row[] = [];
  let last: Row | null = null;
  for (let page = 0; page < MAX_PAGES; page++) {
    run.check();
    let query = run.client().from(table).select("*");
    if (last) query = query.or(after(last, key));
    else if (watermark) query = query.gte("synced_at", watermark);
    const { data, error, status } = await query
      .order("synced_at", { ascending: true })
      .order(key, { ascending: true })
      .limit(run.pageRows);
    if (error) throw tableFailure(`pull ${table}`, { error, status });
    const got = (data ?? []) as Row[];
    for (const row of got) rows.push(row);
    if (got.length < run.pageRows) return rows;
    last = got[got.length - 1];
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

/** The newest readable synced_at among `start` and the rows (null when there is none). */
function newestStamp(start: string | null, rows: readonly Row[]): string | null {
  let newest = start;
  for (const row of rows) {
    const stamp = timeOrNull(row.synced_at);
    if (stamp !== null && (newest === null || stamp > newest)) newest = stamp;
  }
  return newest;
}

/**
 * The pull of one run. `queuedSettingTimes`: for each setting with a queued local change, the
 * updatedAt of its latest change (null when it has none). The watermarks are saved only when the
 * whole pull succeeded.
 */
export async function pullChanges(run: SyncRun, queuedSettingTimes: ReadonlyMap<string, string | null>): Promise<void> {
  const before: PulledThrough = (await readSyncState())?.lastPulledAt ?? {};
  const marks: Record<string, string> = { ...before };
  const pull = async (table: string, key: string): Promise<Row[]> => {
    const rows = await fetchTablePages(run, table, before[table] ?? null, key);
    const newest = newestStamp(before[table] ?? null, rows);
    if (newest !== null) marks[table] = newest;
    return rows;
  };
  const changed = new Set<SyncedList>();
  for (const table of RECORD_TABLES) {
    const rows = await pull(table.remote, table.key);
    if ((await applyPulledRows(run, table, rows)) > 0) changed.add(table.list);
  }
  await applyPulledSettings(run, await pull(SETTINGS_TABLE.remote, SETTINGS_TABLE.key), queuedSettingTimes);

  run.check();
  const state = await readSyncState();
  const moved = Object.keys(marks).some((table) => marks[table] !== before[table]);
  if (state && moved) await writeSyncState({ ...state, lastPulledAt: marks });
  if (changed.size > 0) await reloadLists(changed);
}
