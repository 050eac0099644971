// Test-only: the main page's sync on the program's SQL service with the loopback service stand-in
// (its sign-in service and its tables in a throwaway PostgreSQL cluster). `syncTestBed()` registers
// the hooks: one stand-in per file; per test fresh hosted tables and accounts, a migrated
// database, a fresh store, the hosted client on a fetch that trusts the stand-in and a storage of
// its own, the engine on timers the test fires and a network state it sets (both among page services
// of the test's own), telemetry recording into its table, and the backup command answering a path.
import { act } from "react";
import { afterAll, afterEach, beforeAll, beforeEach, vi } from "vitest";
import { useCalendarStore } from "../main/calendar/calendarStore";
import type { Row } from "../main/data/mappers";
import { loadSettings } from "../main/data/settings";
import { initialMainState, useStore } from "../main/data/store";
import { connectWithChoice, continueAfterSignIn, configureSyncProject, type AfterSignIn, type ConnectMode } from "../main/sync/account";
import { signInWithPassword } from "../main/sync/authCalls";
import { createSyncEngine } from "../main/sync/engine";
import { createHostedClient, signInStorageKey } from "../main/sync/hostedClient";
import { createPageServices } from "../main/assembly";
import type { PageServices } from "../main/services/pageServices";
import { reloadLists } from "../main/sync/lists";
import { ManualTimers } from "./manualTimers";
import { MemoryStorage } from "./memoryStorage";
import { ServiceStandin, type RecordedRequest, type StandinSession } from "./serviceStandin";
import { migratedTestDatabase, type TestDatabase } from "./sqlDatabase";

export const EMAIL = "ada@example.test";
export const PASSWORD = "correct horse";

/** A device of the same account writing straight to the table API, as the program's other copies do. */
export interface OtherDevice {
  userId: string;
  session: StandinSession;
  /** Upserts rows into a hosted table with this device's sign-in. */
  upsert(table: string, rows: Row | Row[], conflict?: string): Promise<void>;
}

export interface SyncTestBed {
  standin: ServiceStandin;
  /** The page's services, fresh per test: their hosted client on the stand-in, their engine on `timers`. */
  services: PageServices;
  db: TestDatabase;
  timers: ManualTimers;
  storage: MemoryStorage;
  /** The fetch the hosted client goes through: the stand-in's, unless the test puts another in its place. */
  fetch: typeof fetch;
  /** What the engine takes the system's network state to be. */
  online: boolean;
  /** Labels the backup command was asked for; `backup` is its answer (a function may throw a text). */
  backups: string[];
  backup: () => string | null;
  /** "Set up sync" and a password sign-in (the account is made when new); answers what follows. */
  signIn(email?: string): Promise<AfterSignIn>;
  /** Signs in and connects with `mode` when a question comes; answers the user id. */
  connect(mode?: ConnectMode, email?: string): Promise<string>;
  otherDevice(email?: string): Promise<OtherDevice>;
  /** The hosted rows of the account's table (all accounts), by key. */
  serverRows(table: string, order?: string): Promise<Row[]>;
  /** How many requests the stand-in has received so far (to read only later ones). */
  mark(): Promise<number>;
  /** The table API requests the stand-in received after `since` others (oldest first), with their query decoded. */
  restRequests(since?: number): Promise<Array<RecordedRequest & { params: URLSearchParams }>>;
  /** Rows of a local table. */
  local(sql: string, values?: unknown[]): Promise<Row[]>;
  /** Makes the stored sign-in's access token one past its expiry (as after the device slept), so requests need a renewal first. */
  expireSignIn(): void;
}

export function syncTestBed(): SyncTestBed {
  const bed = { online: true } as SyncTestBed;
  // Each test talks to the stand-in and PostgreSQL many times over: room for a busy machine.
  vi.setConfig({ testTimeout: 30_000, hookTimeout: 30_000 });

  // The library warns whenever a page makes a second client for one project; tests make one each.
  const warn = console.warn;
  beforeAll(async () => {
    console.warn = (...args: unknown[]) => {
      if (typeof args[0] === "string" && args[0].includes("Multiple GoTrueClient instances")) return;
      warn(...args);
    };
    bed.standin = await ServiceStandin.start();
    await bed.standin.sql("SELECT 1"); // the PostgreSQL cluster starts on first use: here, not in a test
  }, 60_000);
  afterAll(async () => {
    console.warn = warn;
    await bed.standin.stop();
  });
  beforeEach(async () => {
    await bed.standin.reset();
    bed.db = await migratedTestDatabase();
    bed.db.bridge.metadata.serviceOrigin = bed.standin.origin;
    bed.backups = [];
    bed.backup = () => `/data/vorlane.${bed.backups.at(-1)}-1.bak`;
    bed.db.bridge.reply("backup_database_labeled", (args) => {
      bed.backups.push((args as { label: string }).label);
      return bed.backup();
    });
    bed.timers = new ManualTimers();
    bed.online = true;
    bed.storage = new MemoryStorage();
    bed.fetch = bed.standin.fetch;
    const hosted = createHostedClient({ fetch: (input, init) => bed.fetch(input, init), storage: bed.storage });
    bed.services = createPageServices({ hosted, sync: createSyncEngine(hosted, { timers: bed.timers, isOnline: () => bed.online }) });
    act(() => {
      useStore.setState(initialMainState());
      useCalendarStore.setState({ events: [], feeds: [], loaded: false });
    });
    await bed.services.telemetry.start("", {});
    useStore.getState().setSettings(await loadSettings());
    await reloadLists();
  });
  afterEach(async () => {
    bed.services.sync.stopSync();
    bed.services.hosted.dropSyncClient();
    bed.services.telemetry.stop();
    await bed.standin.release();
    await bed.db.stop();
  });

  bed.signIn = async (email = EMAIL) => {
    await bed.standin.accountUser(email, PASSWORD);
    const project = await configureSyncProject(bed.services.sync);
    if (!project.ok) throw new Error(project.reason);
    await signInWithPassword(bed.services.hosted, email, PASSWORD);
    return await continueAfterSignIn(bed.services.sync, bed.services.telemetry, email);
  };
  bed.connect = async (mode = null, email = EMAIL) => {
    const next = await bed.signIn(email);
    if (next.view === "collision" || next.view === "local-choice") await connectWithChoice(bed.services.sync, bed.services.telemetry, mode, email, "session lost");
    else if (next.view !== "on") throw new Error(`sign-in ended at ${next.view}`);
    const [state] = await bed.local("SELECT user_id FROM sync_state");
    return String(state.user_id);
  };
  bed.otherDevice = async (email = EMAIL) => {
    const { id, session } = await bed.standin.accountUser(email, PASSWORD);
    return {
      userId: id,
      session,
      async upsert(table, rows, conflict = "id") {
        // As the library does, an array names every column any of its rows has.
        const columns = Array.isArray(rows) ? `&columns=${[...new Set(rows.flatMap(Object.keys))].map((c) => `"${c}"`).join(",")}` : "";
        const res = await bed.standin.fetch(`${bed.standin.origin}/rest/v1/${table}?on_conflict=user_id,${conflict}${columns}`, {
          method: "POST",
          headers: {
            apikey: "sb_publishable_other_device",
            authorization: `Bearer ${session.access_token}`,
            "content-type": "application/json",
            prefer: "resolution=merge-duplicates",
          },
          body: JSON.stringify(rows),
        });
        if (res.status !== 201) throw new Error(`other device: ${res.status} ${await res.text()}`);
      },
    };
  };
  bed.serverRows = (table, order = "id") => bed.standin.sql(`SELECT * FROM ${table} ORDER BY ${order}`);
  bed.mark = async () => (await bed.standin.requests()).length;
  bed.restRequests = async (since = 0) =>
    (await bed.standin.requests())
      .slice(since)
      .filter((r) => r.route === "rest")
      .map((r) => ({ ...r, params: new URLSearchParams(r.query ?? "") }));
  bed.local = (sql, values = []) => bed.db.handle.select<Row>(sql, values as never[]);
  bed.expireSignIn = () => {
    const key = signInStorageKey(bed.standin.origin);
    const session = JSON.parse(bed.storage.getItem(key)!);
    bed.storage.setItem(key, JSON.stringify({ ...session, expires_at: Math.floor(Date.now() / 1000) - 60 }));
  };
  return bed;
}

/** A hosted task row as another device writes it. */
export function remoteTask(id: string, fields: Row = {}): Row {
  return {
    id, title: `Task ${id}`, category: "other", urgency: 45, importance: 55, status: "open",
    created_at: "2026-03-01T09:00:00.000Z", updated_at: "2026-03-01T09:00:00.000Z", case_id: "tasks", ...fields,
  };
}
