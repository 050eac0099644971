// @vitest-environment jsdom
// Two devices of one account against the service stand-in (its tables in PostgreSQL), each a
// whole copy of the page's modules on its own database: while the second device pulls, page by
// page, the first writes to the tables in every order, edits a row the pull has already read
// (which moves it to the end of the pull's order), and the second device's user writes too.
// Whatever was committed while the pull ran must reach both devices by their next syncs.
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { ServiceStandin } from "../../test/serviceStandin";
import { installSqlHostBridge, SqlHost } from "../../test/sqlHost";
import { loadDevice, serverRecords, SYNCED_TABLES, type SyncDevice, type SyncedTable } from "../../test/syncDevice";

const PASSWORD = "correct horse";
/** The second device's pull pages: small, so every table takes several. */
const PAGE_ROWS = 2;
/** Pages of each table before which the first device writes. */
const WRITING_PAGES = 3;

// Each case is a few hundred requests to the stand-in and PostgreSQL: room for a busy machine.
vi.setConfig({ testTimeout: 120_000, hookTimeout: 120_000 });

let standin: ServiceStandin;
let host: SqlHost;
let one: SyncDevice;
let two: SyncDevice;
let accounts = 0;
const warn = console.warn;

beforeAll(async () => {
  // The library warns whenever a page makes a second client for one project; devices make several.
  console.warn = (...args: unknown[]) => {
    if (typeof args[0] === "string" && args[0].includes("Multiple GoTrueClient instances")) return;
    warn(...args);
  };
  standin = await ServiceStandin.start();
  await standin.reset();
  host = new SqlHost();
  installSqlHostBridge(host);
  one = await loadDevice("one", standin);
  two = await loadDevice("two", standin, PAGE_ROWS);
});
afterAll(async () => {
  console.warn = warn;
  await host.stop();
  await standin.stop();
});

/** The key of the first row of `table` in a pull's order (what a pull reads first). */
async function firstInPullOrder(email: string, table: SyncedTable): Promise<string> {
  const key = table === "setting_sync" ? "key" : "id";
  const { id } = await standin.accountUser(email);
  const [row] = await standin.sql<{ k: string }>(`SELECT ${key} AS k FROM ${table} WHERE user_id = %s ORDER BY synced_at, ${key} LIMIT 1`, [id]);
  return row.k;
}

const orderedPairs = SYNCED_TABLES.flatMap((a) => SYNCED_TABLES.filter((b) => b !== a).map((b) => [a, b] as SyncedTable[]));

describe("a pull while another device writes", () => {
  it.each([[[] as SyncedTable[]], ...orderedPairs.map((pair) => [pair])])(
    "misses nothing when the first device writes %j before each page and edits a row already read",
    async (order) => {
      const email = `case-${++accounts}@example.test`;
      await one.start(email, PASSWORD);
      await two.start(email, PASSWORD);
      for (let i = 0; i < 3; i++) for (const table of SYNCED_TABLES) await one.add(table);
      await one.sync();

      two.beforePage = async (table, page) => {
        if (page >= WRITING_PAGES) return;
        for (const written of order) await one.add(written);
        if (page > 0) await one.edit(table as SyncedTable, await firstInPullOrder(email, table as SyncedTable));
        await one.sync();
        await two.add("task"); // the second device's user goes on working: queued for its next run
      };
      try {
        await two.sync();
      } finally {
        two.beforePage = null;
      }
      expect(two.status()).toMatchObject({ syncStatus: "idle" });

      for (let round = 0; round < 2; round++) {
        await two.sync();
        await one.sync();
      }
      const server = await serverRecords(standin, email);
      expect(Object.keys(server.task).length).toBeGreaterThan(3 + WRITING_PAGES);
      expect(await one.records()).toEqual(server);
      expect(await two.records()).toEqual(server);
    },
  );
});
