// Test-only: a whole device of the program in one test process. Each device loads its own copy of
// the page's modules (its own database handle and store, as two windows on two machines would
// have) and makes its own hosted client and sync engine; `start` gives it a new database on the SQL host of the
// current bridge and signs it in to an account of the stand-in, as connecting to an empty account
// leaves a device. It writes as its user does, and its fetch can stop before each page of its
// pulls, so a test can act between two pages.
import { vi } from "vitest";
import type { Row } from "../main/data/mappers";
import type { ServiceStandin } from "./serviceStandin";
import { ManualTimers } from "./manualTimers";
import { MemoryStorage } from "./memoryStorage";

/** The tables of the hosted project, in the order the engine pulls them. */
export const SYNCED_TABLES = ["task", "cases", "note", "event", "setting_sync"] as const;
export type SyncedTable = (typeof SYNCED_TABLES)[number];

export interface SyncDevice {
  name: string;
  /** Called before each request of a pull page of this device, with the table and the page's number in that pull. */
  beforePage: ((table: string, page: number) => Promise<void>) | null;
  /** A new empty database, signed in to the account of `email` with sync on (the account is made when new). */
  start(email: string, password: string): Promise<void>;
  sync(): Promise<void>;
  /** A new record in `table`, written as the user writes it (sync queues it). */
  add(table: SyncedTable): Promise<void>;
  /** Changes the record `id` of `table` (a setting's key for setting_sync), as the user would. */
  edit(table: SyncedTable, id: string): Promise<void>;
  /** The device's synced records as {id: updated_at + text}, by table (the default case aside unless synced). */
  records(): Promise<Record<string, Record<string, string>>>;
  /** The device's sync status and error. */
  status(): { syncStatus: string; syncError?: string | null };
}

const at = () => new Date().toISOString();
let serial = 0;

/** A device named `name` (its databases `<name>-<n>.db`) talking to `standin`; `pageRows` for its pulls. */
export async function loadDevice(name: string, standin: ServiceStandin, pageRows?: number): Promise<SyncDevice> {
  vi.resetModules();
  const { Database } = await import("../platform/sql");
  const { setDatabase } = await import("../main/data/db");
  const { migrateDatabase } = await import("../main/data/migrations");
  const { createHostedClient, signInStorageKey } = await import("../main/sync/hostedClient");
  const { createSyncEngine } = await import("../main/sync/engine");
  const { signInWithPassword } = await import("../main/sync/authCalls");
  const { writeLastOwnerKey, writeSyncState } = await import("../main/data/repositories/syncState");
  const { ownerKeyFor } = await import("../main/data/syncCompare");
  const { taskFromRow } = await import("../main/data/mappers");
  const tasks = await import("../main/data/repositories/tasks");
  const cases = await import("../main/data/repositories/cases");
  const notes = await import("../main/data/repositories/notes");
  const { saveSetting } = await import("../main/data/settings");
  const { makeTask } = await import("../main/tasks/makeTask");
  const { initialMainState, useStore } = await import("../main/data/store");

  let storage = new MemoryStorage();
  // Each start is a new page life of the device: its own hosted client and engine.
  let hosted = createHostedClient({ storage });
  let engine = createSyncEngine(hosted);
  let databases = 0;
  const { database } = await import("../main/data/db");
  const select = (sql: string, values: unknown[] = []) => database().select<Row>(sql, values as never[]);

  const device: SyncDevice = {
    name,
    beforePage: null,
    async start(email, password) {
      engine.stopSync();
      hosted.dropSyncClient();
      storage = new MemoryStorage();
      hosted = createHostedClient({ fetch, storage });
      engine = createSyncEngine(hosted, { timers: new ManualTimers(), isOnline: () => true, ...(pageRows ? { pageRows } : {}) });
      useStore.setState(initialMainState());
      await migrateDatabase(setDatabase(await Database.load(`sqlite:${name}-${++databases}.db`)), async () => {});
      const { id } = await standin.accountUser(email, password);
      await hosted.createSyncClient(standin.origin);
      await signInWithPassword(hosted, email, password);
      const ownerKey = ownerKeyFor(standin.origin, id);
      await writeSyncState({ lastPulledAt: null, projectUrl: standin.origin, publishableKey: null, userId: id, userEmail: email, ownerKey });
      await writeLastOwnerKey(ownerKey);
      engine.resumeSync(ownerKey);
    },
    sync: () => engine.runSync(),
    async add(table) {
      const label = `${name} ${++serial}`;
      if (table === "task") await tasks.saveTask(makeTask(label, "tasks"));
      else if (table === "cases") await cases.createCase(label);
      else if (table === "note") await notes.createNote(label, `body of ${label}`);
      else if (table === "event") await writeEvent(`event-${name}-${serial}`, label);
      else await saveSetting(serial % 2 ? "briefMax" : "pendingArchiveDays", String((serial % 9) + 1));
    },
    async edit(table, id) {
      const label = `${name} edit ${++serial}`;
      if (table === "task") {
        const [row] = await select("SELECT * FROM task WHERE id = $1", [id]);
        await tasks.saveTask({ ...taskFromRow(row), title: label, updatedAt: at() });
      } else if (table === "cases") await cases.renameCase(id, label);
      else if (table === "note") await notes.updateNote(id, label, `body of ${label}`);
      else if (table === "event") await writeEvent(id, label);
      else await saveSetting(id, String((serial % 9) + 1));
    },
    async records() {
      const text = (rows: Row[], field: string) => Object.fromEntries(rows.map((r) => [String(r.id), `${r.updated_at} ${r[field]}`]));
      const settings = await select("SELECT key, value FROM settings WHERE key IN ('briefMax', 'pendingArchiveDays')");
      return {
        task: text(await select("SELECT id, updated_at, title FROM task"), "title"),
        cases: text(await select("SELECT id, updated_at, name FROM cases WHERE id <> 'tasks'"), "name"),
        note: text(await select("SELECT id, updated_at, title FROM note"), "title"),
        event: text(await select("SELECT id, updated_at, title FROM event WHERE origin = 'local'"), "title"),
        setting_sync: Object.fromEntries(settings.map((r) => [String(r.key), String(r.value)])),
      };
    },
    status: () => useStore.getState().sync,
  };

  /** The program has no editor of its own events: they come from a copy of it that has one, writing with this device's sign-in. */
  async function writeEvent(id: string, title: string): Promise<void> {
    const { access_token } = JSON.parse(storage.getItem(signInStorageKey(standin.origin))!);
    const now = at();
    const res = await standin.fetch(`${standin.origin}/rest/v1/event?on_conflict=user_id,id`, {
      method: "POST",
      headers: { apikey: "sb_publishable_event_editor", authorization: `Bearer ${access_token}`, "content-type": "application/json", prefer: "resolution=merge-duplicates" },
      body: JSON.stringify({ id, title, starts_at: now, ends_at: now, origin: "local", reminders: [], created_at: now, updated_at: now }),
    });
    if (res.status !== 201) throw new Error(`${name}: event write ${res.status} ${await res.text()}`);
  }

  const pages = new Map<string, number>();
  const fetch: typeof globalThis.fetch = async (input, init) => {
    const url = new URL(String(input instanceof Request ? input.url : input));
    const table = url.pathname.startsWith("/rest/v1/") ? url.pathname.slice("/rest/v1/".length) : null;
    const isPage = table !== null && (init?.method ?? "GET") === "GET" && url.searchParams.get("select") === "*";
    if (isPage) {
      // A pull's first page has no cursor ("or") and no offset; later pages of the same table count on.
      const offset = url.searchParams.get("offset");
      const page = offset !== null ? Number(offset) / Number(url.searchParams.get("limit")) : url.searchParams.has("or") ? (pages.get(table) ?? 0) + 1 : 0;
      pages.set(table, page);
      if (device.beforePage) await device.beforePage(table, page);
    }
    return standin.fetch(input, init);
  };
  return device;
}

/** What the account of `email` holds, in the form of `SyncDevice.records`. */
export async function serverRecords(standin: ServiceStandin, email: string): Promise<Record<string, Record<string, string>>> {
  const { id } = await standin.accountUser(email);
  const stamp = `to_char(updated_at AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"')`;
  const rows = async (table: string, key: string, field: string) =>
    Object.fromEntries(
      (await standin.sql<{ k: string; t: string }>(`SELECT ${key} AS k, ${field} AS t FROM ${table} WHERE user_id = %s`, [id])).map((r) => [r.k, r.t]),
    );
  return {
    task: await rows("task", "id", `${stamp} || ' ' || title`),
    cases: await rows("cases", "id", `${stamp} || ' ' || name`),
    note: await rows("note", "id", `${stamp} || ' ' || title`),
    event: await rows("event", "id", `${stamp} || ' ' || title`),
    setting_sync: await rows("setting_sync", "key", "value"),
  };
}
