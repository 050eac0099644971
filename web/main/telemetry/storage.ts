// The queue table and the installation id, on the page's database handle.
import { database } from "../data/db";
import type { SqlHandle } from "../data/handle";
import type { TelemetryRecord } from "../data/records";

/** What the client needs of its storage; tests may give it another. */
export interface TelemetryStorage {
  getInstallId(): Promise<string | null>;
  setInstallId(id: string): Promise<void>;
  enqueue(record: TelemetryRecord): Promise<void>;
  /** The oldest rows (at most 500), oldest first. */
  readOldest(): Promise<TelemetryRecord[]>;
  /** One DELETE of the rows with these ids; nothing for an empty list. */
  deleteByIds(ids: readonly string[]): Promise<void>;
  /** Deletes the oldest rows so that at most `n` remain. */
  trimTo(n: number): Promise<void>;
}

interface TelemetryRow {
  id: string;
  name: string;
  props: string | null;
  local_hour: number;
  signed_in: number;
  queued_at: string;
}

/** Props text that is not a JSON object reads as an empty object. */
export function parseProps(text: string | null): Record<string, unknown> {
  try {
    const value: unknown = JSON.parse(text ?? "");
    return value && typeof value === "object" && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

function recordFromRow(row: TelemetryRow): TelemetryRecord {
  return {
    id: row.id,
    name: row.name,
    props: parseProps(row.props),
    localHour: row.local_hour,
    signedIn: row.signed_in === 1,
    queuedAt: row.queued_at,
  };
}

/** The storage on `handle` (by default the page's shared handle, looked up at each call). */
export function telemetryStorage(handle?: SqlHandle): TelemetryStorage {
  const db = () => handle ?? database();
  return {
    async getInstallId() {
      const rows = await db().select<{ value: string }>("SELECT value FROM settings WHERE key = 'telemetryInstallId'");
      return rows.length > 0 ? rows[0].value : null;
    },
    async setInstallId(id) {
      await db().execute("INSERT OR REPLACE INTO settings (key,value) VALUES ('telemetryInstallId',$1)", [id]);
    },
    async enqueue(r) {
      await db().execute(
        "INSERT OR IGNORE INTO telemetry_outbox (id,name,props,local_hour,signed_in,queued_at) VALUES ($1,$2,$3,$4,$5,$6)",
        [r.id, r.name, JSON.stringify(r.props), r.localHour, r.signedIn ? 1 : 0, r.queuedAt],
      );
    },
    async readOldest() {
      const rows = await db().select<TelemetryRow>("SELECT * FROM telemetry_outbox ORDER BY queued_at ASC LIMIT 500");
      return rows.map(recordFromRow);
    },
    async deleteByIds(ids) {
      if (ids.length === 0) return;
      const marks = ids.map((_, i) => `$${i + 1}`).join(",");
      await db().execute(`DELETE FROM telemetry_outbox WHERE id IN (${marks})`, [...ids]);
    },
    async trimTo(n) {
      await db().execute(
        "DELETE FROM telemetry_outbox WHERE id NOT IN (SELECT id FROM telemetry_outbox ORDER BY queued_at DESC, rowid DESC LIMIT $1)",
        [Math.max(0, Math.floor(n))],
      );
    },
  };
}
