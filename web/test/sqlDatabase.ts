// Test databases on the program's SQL service: a host per test on a throwaway folder, the page's
// SQL module in front of it, and the shared handle set for the repositories.
import { Database } from "../platform/sql";
import { removeFakeBridge, type FakeBridge } from "./fakeBridge";
import { installSqlHostBridge, SqlHost } from "./sqlHost";
import { setDatabase } from "../main/data/db";
import type { DataHandle } from "../main/data/handle";
import { migrateDatabase } from "../main/data/migrations";

export interface TestDatabase {
  host: SqlHost;
  bridge: FakeBridge;
  raw: Database;
  handle: DataHandle;
  stop(): Promise<void>;
}

/**
 * The database `name` in `folder` (an empty one in a new folder by default), set as the
 * repositories' handle. `stop` removes the folder.
 */
export async function openTestDatabase(name = "vorlane.db", folder?: string): Promise<TestDatabase> {
  const host = new SqlHost(folder);
  const bridge = installSqlHostBridge(host);
  const raw = await Database.load(`sqlite:${name}`);
  const handle = setDatabase(raw);
  return {
    host,
    bridge,
    raw,
    handle,
    async stop() {
      removeFakeBridge();
      await host.stop();
    },
  };
}

/** A database already at the current schema version. */
export async function migratedTestDatabase(): Promise<TestDatabase> {
  const t = await openTestDatabase();
  await migrateDatabase(t.handle, async () => {});
  return t;
}
