// Pushing the queued changes: the newest queued version of each record, one upsert each, unless
// the local row or the server's row is newer already. Rows that can never be pushed are dropped
// so that they do not block the queue; whatever was handled leaves the outbox.
import type { SupabaseClient } from "@supabase/supabase-js";
import { remoteIsoTime } from "../data/codecs";
import type { Row } from "../data/mappers";
import { deleteOutboxItems } from "../data/outbox";
import type { OutboxEntity, OutboxItem } from "../data/records";
import { localUpdateTimesOf } from "../data/repositories/syncRows";
import { latestPerEntity } from "../data/syncCompare";
import { tableFailure } from "./serviceErrors";
import { errorText, type SyncRun } from "./syncRun";
import { recordTableOf, tableOf } from "./syncTables";

/** Keys asked about in one server check. */
export const CHECK_BATCH = 100;

/** A SQLSTATE of class 22 (data exception) or 23 (integrity constraint violation). */
const UNPUSHABLE_CODE = /^2[23][0-9A-Z]{3}$/;

interface PushItem {
  entity: OutboxEntity;
  entityId: string;
  payload: Record<string, unknown>;
  /** The record's updatedAt, canonical; null when it has none. */
  updatedAt: string | null;
}

const entityKey = (entity: string, id: string) => `${entity}\u0000${id}`;

function dropped(entity: string, id: string, reason: string, run: SyncRun): void {
  console.warn("[sync] dropped an unpushable outbox item", entity, id, reason);
  run.lose();
}

export function canonicalTime(value: unknown): string | null {
  try {
    return remoteIsoTime(value) ?? null;
  } catch {
    return null;
  }
}

/**
 * The server's updated_at of each key of a remote table (canonical text, null when unreadable;
 * keys the server lacks are absent), asked 100 keys at a time. A failed request raises
 * "<context>: <message>" (see tableFailure); `check` runs before each request.
 */
export async function serverUpdateTimes(
  client: SupabaseClient,
  remote: string,
  key: string,
  keys: readonly string[],
  context: string,
  check: () => void = () => {},
): Promise<Map<string, string | null>> {
  const found = new Map<string, string | null>();
  for (let at = 0; at < keys.length; at += CHECK_BATCH) {
    check();
    const batch = keys.slice(at, at + CHECK_BATCH);
    const { data, error, status } = await client.from(remote).select(`${key},updated_at`).in(key, batch);
    if (error) throw tableFailure(context, { error, status });
    for (const row of (data ?? []) as unknown as Row[]) found.set(String(row[key]), canonicalTime(row.updated_at));
  }
  return found;
}

/**
 * The items not worth pushing: the local row is newer than the queued version, or the server
 * already holds a newer one. Items without an updatedAt are never stale.
 */
export async function findStaleItems(run: SyncRun, items: readonly PushItem[]): Promise<Set<PushItem>> {
  const stale = new Set<PushItem>();
  const byEntity = new Map<OutboxEntity, PushItem[]>();
  for (const item of items) {
    if (item.updatedAt === null) continue;
    const group = byEntity.get(item.entity);
    if (group) group.push(item);
    else byEntity.set(item.entity, [item]);
  }
  for (const [entity, group] of byEntity) {
    const records = recordTableOf(entity);
    if (records) {
      const local = await localUpdateTimesOf(records.local, group.map((i) => i.entityId));
      for (const item of group) {
        const mine = local.get(item.entityId);
        if (mine !== undefined && mine > item.updatedAt!) stale.add(item);
      }
    }
    const table = tableOf(entity);
    const remaining = group.filter((i) => !stale.has(i));
    const keys = remaining.map((i) => i.entityId);
    const server = keys.length === 0 ? new Map<string, string | null>() : await serverUpdateTimes(
      run.client(), table.remote, table.key, keys, `push check ${table.remote}`, run.check);
    for (const item of remaining) {
      const theirs = server.get(item.entityId);
      if (theirs && theirs > item.updatedAt!) stale.add(item);
    }
  }
  return stale;
}

/** Upserts one item; false when it was dropped (it can never be pushed). Raises "push <entity>: <message>". */
async function pushItem(run: SyncRun, item: PushItem): Promise<boolean> {
  const table = tableOf(item.entity);
  let row: Row;
  try {
    const records = recordTableOf(item.entity);
    row = records
      ? records.toRemote(item.payload)
      : { key: item.entityId, value: item.payload.value, updated_at: item.updatedAt };
  } catch (error) {
    dropped(item.entity, item.entityId, errorText(error), run);
    return false;
  }
  const { error, status } = await run.client().from(table.remote).upsert(row, { onConflict: `user_id,${table.key}` });
  if (!error) return true;
  if (UNPUSHABLE_CODE.test(String(error.code ?? ""))) {
    dropped(item.entity, item.entityId, `${error.code}: ${error.message}`, run);
    return false;
  }
  throw tableFailure(`push ${item.entity}`, { error, status });
}

/** Pushes the owner's queued `rows`; the rows of every handled record are deleted, even when the push fails part-way. */
export async function pushOutbox(run: SyncRun, ownerKey: string, rows: readonly OutboxItem[]): Promise<void> {
  if (rows.length === 0) return;
  const queuedIds = new Map<string, string[]>();
  for (const row of rows) {
    const key = entityKey(row.entity, row.entityId);
    const ids = queuedIds.get(key);
    if (ids) ids.push(row.id);
    else queuedIds.set(key, [row.id]);
  }
  const handled = new Set<string>();
  try {
    const items: PushItem[] = [];
    for (const row of latestPerEntity(rows)) {
      let payload: unknown;
      try {
        payload = JSON.parse(row.payload);
      } catch {
        payload = null;
      }
      if (typeof payload !== "object" || payload === null || Array.isArray(payload)) {
        dropped(row.entity, row.entityId, "payload is not a JSON object", run);
        handled.add(entityKey(row.entity, row.entityId));
        continue;
      }
      const record = payload as Record<string, unknown>;
      items.push({ entity: row.entity, entityId: row.entityId, payload: record, updatedAt: canonicalTime(record.updatedAt) });
    }
    const stale = await findStaleItems(run, items);
    for (const item of items) {
      run.check();
      if (!stale.has(item)) await pushItem(run, item);
      handled.add(entityKey(item.entity, item.entityId));
    }
  } finally {
    if (!run.superseded() && handled.size > 0) {
      await deleteOutboxItems([...handled].flatMap((key) => queuedIds.get(key) ?? []), ownerKey);
    }
  }
}
