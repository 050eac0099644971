// Pure comparisons the sync engine uses on local and remote rows. Times are canonical ISO texts
// of one length, so text order is time order.
import type { OutboxItem } from "./records";
import { plainPlaceholders } from "./repositories/statements";

/** "<project url, lower case, one trailing slash dropped>::<user id>". */
export function ownerKeyFor(projectUrl: string, userId: string): string {
  return `${projectUrl.toLowerCase().replace(/\/$/, "")}::${userId}`;
}

/** The remote rows that are new here or strictly newer than the local updated_at. */
export function newerRemoteRows<R extends { id: string; updated_at: string }>(
  local: ReadonlyMap<string, string>,
  remote: readonly R[],
): R[] {
  return remote.filter((row) => {
    const mine = local.get(row.id);
    return mine === undefined || row.updated_at > mine;
  });
}

/** The greatest updated_at among `start` and the rows (null when there is none). */
export function maxUpdatedAt(start: string | null, rows: readonly { updated_at: string }[]): string | null {
  let max = start;
  for (const row of rows) if (max === null || row.updated_at > max) max = row.updated_at;
  return max;
}

/** The items in queuedAt order, keeping only the last item of each entity and id. */
export function latestPerEntity(items: readonly OutboxItem[]): OutboxItem[] {
  const sorted = [...items].sort((a, b) => (a.queuedAt < b.queuedAt ? -1 : a.queuedAt > b.queuedAt ? 1 : 0));
  const last = new Map<string, OutboxItem>();
  for (const item of sorted) last.set(`${item.entity}\u0000${item.entityId}`, item);
  const keep = new Set(last.values());
  return sorted.filter((item) => keep.has(item));
}

/** The tables a conditional upsert may name. */
const UPSERT_TABLES: Record<string, true> = { task: true, cases: true, note: true, event: true };
const IDENTIFIER = /^[a-z_][a-z0-9_]*$/;

/**
 * INSERT INTO `table` (columns) VALUES (?,..)[, (?,..) for each further row] ON CONFLICT(id)
 * DO UPDATE SET every column but id = excluded.column WHERE excluded.updated_at >
 * table.updated_at: a row replaces the stored one (or one written earlier by the same statement)
 * only when strictly newer. Plain "?" placeholders, numbered by SQLite as it reads them: it looks
 * every "$N" up among the names read before it, so a statement of 500 rows of 28 values spent
 * most of its time being prepared. Names come from this program's own column lists; anything that
 * is not a known table or a plain identifier is refused (it would be written into statement text).
 */
export function conditionalUpsertSql(table: string, columns: readonly string[], rows = 1): string {
  if (!UPSERT_TABLES[table]) throw new Error(`no conditional upsert for table ${table}`);
  for (const c of columns) if (!IDENTIFIER.test(c)) throw new Error(`invalid column name ${c}`);
  const row = `(${plainPlaceholders(columns.length)})`;
  const values = Array.from({ length: rows }, () => row).join(",");
  const updates = columns
    .filter((c) => c !== "id")
    .map((c) => `${c}=excluded.${c}`)
    .join(",");
  return `INSERT INTO ${table} (${columns.join(",")}) VALUES ${values} ON CONFLICT(id) DO UPDATE SET ${updates} WHERE excluded.updated_at > ${table}.updated_at`;
}
