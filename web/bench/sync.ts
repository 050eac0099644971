// `make bench` figures of sync (npx vite-node bench/sync.ts): the engine and the account flows on the
// program's SQL service (its test host) against the service stand-in, whose tables live in
// PostgreSQL, over TLS. Prints one JSON object of {name: {ms, requests}}.
import { setDatabase } from "../main/data/db";
import { migrateDatabase } from "../main/data/migrations";
import { nowIso } from "../main/data/outbox";
import { applyRemoteTasks, saveTask } from "../main/data/repositories/tasks";
import { localUpdateTimesOf } from "../main/data/repositories/syncRows";
import { writeLastOwnerKey, writeSyncState } from "../main/data/repositories/syncState";
import { ownerKeyFor } from "../main/data/syncCompare";
import { Database } from "../platform/sql";
import { uploadAllLocal } from "../main/sync/account";
import { createSyncEngine } from "../main/sync/engine";
import { signInWithPassword } from "../main/sync/authCalls";
import { createHostedClient } from "../main/sync/hostedClient";
import { reloadLists } from "../main/sync/lists";
import { makeTask } from "../main/tasks/makeTask";
import { ServiceStandin } from "../test/serviceStandin";
import { installSqlHostBridge, SqlHost } from "../test/sqlHost";
import { MemoryStorage } from "../test/memoryStorage";

const KEY = "sb_publishable_benchBenchBenchBenchBenchBench123";
const PASSWORD = "bench password";

// Node 20 has no WebSocket, which the library's realtime part asks for when a client is made
// (the web view has one); sync never opens a realtime connection.
(globalThis as { WebSocket?: unknown }).WebSocket ??= class {};

const standin = await ServiceStandin.start();
const figures: Record<string, { ms: number; requests?: number }> = {};
const hosted = createHostedClient({ fetch: standin.fetch, storage: new MemoryStorage() });
const engine = createSyncEngine(hosted);

/** A migrated database on a fresh SQL host, signed in to a new account with sync resumed for it. */
async function device(email: string): Promise<{ host: SqlHost; userId: string }> {
  const host = new SqlHost();
  installSqlHostBridge(host);
  const handle = setDatabase(await Database.load("sqlite:vorlane.db"));
  await migrateDatabase(handle, async () => {});
  const { id } = await standin.accountUser(email, PASSWORD);
  hosted.dropSyncClient();
  await hosted.createSyncClient(standin.origin, KEY);
  await signInWithPassword(hosted, email, PASSWORD);
  const ownerKey = ownerKeyFor(standin.origin, id);
  await writeSyncState({ lastPulledAt: null, projectUrl: standin.origin, publishableKey: KEY, userId: id, userEmail: email, ownerKey });
  await writeLastOwnerKey(ownerKey);
  engine.resumeSync(ownerKey);
  return { host, userId: id };
}

async function measure(name: string, work: () => Promise<unknown>): Promise<void> {
  const before = (await standin.requests()).length;
  const start = performance.now();
  await work();
  const ms = performance.now() - start;
  figures[name] = { ms, requests: (await standin.requests()).length - before };
}

/** 10,000 tasks stored here (the quick way: the writer of pulled tasks). */
async function seedTasks(): Promise<void> {
  const at = nowIso();
  await applyRemoteTasks(Array.from({ length: 10_000 }, (_, i) => makeTask(`Local task ${i}`, "tasks", at)));
}

async function done(host: SqlHost): Promise<void> {
  engine.stopSync();
  await host.stop();
}

try {
  // The account holds 10,000 tasks, 50 cases and 500 notes; a new device pulls them all.
  {
    const { host, userId } = await device("pull@example.test");
    await standin.sql(
      `INSERT INTO cases (user_id, id, name, position, updated_at) SELECT $1, 'case-' || i, 'Case ' || i, i, now() FROM generate_series(1, 50) i;
       INSERT INTO task (user_id, id, title, notes, created_at, updated_at, case_id, project_data)
         SELECT $1, 'task-' || i, 'Task number ' || i, 'Some notes for task ' || i, now(), now(), 'case-' || (i % 50 + 1), '{"nextStep": "next"}'
         FROM generate_series(1, 10000) i;
       INSERT INTO note (user_id, id, title, body, position, created_at, updated_at)
         SELECT $1, 'note-' || i, 'Note ' || i, repeat('body text ', 40), i, now(), now() FROM generate_series(1, 500) i;`.replaceAll("$1", `'${userId}'`),
    );
    await measure("first pull: 10,000 tasks, 50 cases, 500 notes into an empty database", () => engine.runSync());
    await measure("a run with nothing to do", () => engine.runSync());
    await done(host);
  }
  // The apply step alone: 10,000 pulled tasks written into an empty database, then their stored
  // times read back as a push's check reads them.
  {
    const { host } = await device("apply@example.test");
    engine.stopSync();
    const at = nowIso();
    const pulled = Array.from({ length: 10_000 }, (_, i) => makeTask(`Pulled task ${i}`, "tasks", at));
    await measure("writing 10,000 pulled tasks (500 rows a statement)", () => applyRemoteTasks(pulled));
    await measure("stored times of 10,000 tasks by id (500 ids a statement)", () => localUpdateTimesOf("task", pulled.map((t) => t.id)));
    await done(host);
  }
  // 100 queued changes of 100 tasks.
  {
    const { host } = await device("push@example.test");
    const at = nowIso();
    for (let i = 0; i < 100; i++) await saveTask(makeTask(`Change ${i}`, "tasks", at));
    await measure("a run pushing 100 queued changes", () => engine.runSync());
    await done(host);
  }
  // A device with 10,000 tasks uploads them to an empty account.
  {
    const { host } = await device("upload@example.test");
    engine.stopSync(); // the tasks are written before the account is connected: nothing queued
    await seedTasks();
    await measure("upload_all_local of 10,000 tasks", () => uploadAllLocal(engine));
    await done(host);
  }
  // With 10,000 tasks here, another device changes one: the run and the reload of the list.
  {
    const { host, userId } = await device("reload@example.test");
    engine.stopSync();
    await seedTasks();
    const state = { lastPulledAt: null, projectUrl: standin.origin, publishableKey: KEY, userId, userEmail: "reload@example.test", ownerKey: ownerKeyFor(standin.origin, userId) };
    await writeSyncState(state);
    engine.resumeSync(state.ownerKey);
    await engine.runSync();
    await standin.sql(`INSERT INTO task (user_id, id, title, created_at, updated_at) VALUES ('${userId}', 'one-more', 'One more', now(), now())`);
    await measure("a run pulling one task with 10,000 tasks here (its reload included)", () => engine.runSync());
    await measure("reload_lists of the tasks, 10,000 tasks", () => reloadLists(["tasks"]));
    await done(host);
  }
} finally {
  hosted.dropSyncClient();
  await standin.stop();
}
console.log(JSON.stringify(figures));
