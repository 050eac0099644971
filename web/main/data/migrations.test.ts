import { afterEach, describe, expect, it, vi } from "vitest";
import { migratedTestDatabase, openTestDatabase, type TestDatabase } from "../../test/sqlDatabase";
import type { SqlHandle } from "./handle";
import { migrateDatabase, newerSchemaMessage, readUserVersion, runMigrationStep } from "./migrations";
import { migrationStatements, SCHEMA_VERSION } from "./schema";

let open: TestDatabase[] = [];
async function fresh(): Promise<TestDatabase> {
  const t = await openTestDatabase();
  open.push(t);
  return t;
}
afterEach(async () => {
  for (const t of open) await t.stop();
  open = [];
});

/** A database as release `version` left it: steps 1..version run. */
async function atVersion(version: number): Promise<TestDatabase> {
  const t = await fresh();
  const now = new Date().toISOString();
  for (let n = 1; n <= version; n++) await runMigrationStep(t.handle, n, migrationStatements(n, now));
  return t;
}

/** Every table's and index's shape: PRAGMA table_info per table, the defining SQL per index. */
async function schemaOf(handle: SqlHandle) {
  const objects = await handle.select<{ type: string; name: string; sql: string | null }>(
    "SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name",
  );
  const shape: Record<string, unknown> = {};
  for (const o of objects) {
    shape[`${o.type} ${o.name}`] =
      o.type === "table" ? await handle.select(`PRAGMA table_info(${o.name})`) : o.sql;
  }
  return shape;
}

const backupSpy = () => vi.fn(async (_target: number) => {});

describe("migrateDatabase", () => {
  it("gives a new database every table, column and seed row of the current version, in one transaction", async () => {
    const { handle, bridge } = await fresh();
    const backup = backupSpy();
    await migrateDatabase(handle, backup);
    // An empty file has nothing to back up; all steps commit together or not at all.
    expect(backup).not.toHaveBeenCalled();
    expect(await readUserVersion(handle)).toBe(14);
    const queries = bridge.calls.map((c) => String((c.args as { query?: string }).query));
    expect(queries.filter((q) => q === "BEGIN IMMEDIATE" || q === "COMMIT")).toEqual(["BEGIN IMMEDIATE", "COMMIT"]);
    expect(queries.filter((q) => q.includes("PRAGMA user_version ="))).toHaveLength(1);
    const stepByStep = await atVersion(14);
    expect(await schemaOf(handle)).toEqual(await schemaOf(stepByStep.handle));

    const task = await handle.select<{ name: string; type: string; notnull: number; dflt_value: string | null; pk: number }>(
      "PRAGMA table_info(task)",
    );
    expect(task.map((c) => c.name)).toEqual([
      "id", "title", "notes", "category", "urgency", "importance", "status", "due_at", "remind_at", "checkin_at",
      "checkin_count", "calendar_bound", "source", "created_at", "updated_at", "case_id", "flag", "structuring",
      "ai_new", "deleted_at", "sort_order", "parent_id", "kind", "planned_at", "planned_mins", "project_data",
      "brief_pinned", "keep_private",
    ]);
    expect(task.find((c) => c.name === "kind")).toMatchObject({ type: "TEXT", notnull: 1, dflt_value: "'task'" });
    expect(task.find((c) => c.name === "sort_order")).toMatchObject({ type: "REAL", notnull: 0, dflt_value: null });

    const shape = await schemaOf(handle);
    expect(Object.keys(shape)).toEqual([
      "index event_feed_idx", "index event_feed_uid_idx", "index event_range_idx", "index idx_recovered_created",
      "index telemetry_outbox_queued_idx",
      "table calendar_feed", "table cases", "table chat_messages", "table event", "table note", "table outbox",
      "table recovered", "table settings", "table sync_state", "table task", "table telemetry_outbox",
    ]);
    const width = (table: string) => (shape[`table ${table}`] as unknown[]).length;
    expect([width("cases"), width("outbox"), width("sync_state"), width("event"), width("calendar_feed"), width("note")]).toEqual([
      6, 7, 7, 21, 10, 7,
    ]);
    expect(shape["index event_feed_uid_idx"]).toMatch(/UNIQUE INDEX .* WHERE feed_id IS NOT NULL$/);

    expect(await handle.select("SELECT id, name, position FROM cases")).toEqual([{ id: "tasks", name: "Tasks", position: 0 }]);
    // Step 4's time reached its own statement inside the batch.
    const [{ updated_at }] = await handle.select<{ updated_at: string }>("SELECT updated_at FROM cases");
    expect(updated_at).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(await handle.select("SELECT key, value FROM settings ORDER BY key")).toEqual([
      { key: "activeCaseId", value: "tasks" },
      { key: "calendarShowTasks", value: "1" },
      { key: "pendingArchiveDays", value: "30" },
    ]);
  });

  it.each(Array.from({ length: 14 }, (_, v) => v))(
    "brings a database at version %i to exactly the schema of a new one",
    async (version) => {
      const reference = await migratedTestDatabase();
      open.push(reference);
      const expected = await schemaOf(reference.handle);

      const old = await atVersion(version);
      expect(await readUserVersion(old.handle)).toBe(version);
      const backup = backupSpy();
      await migrateDatabase(old.handle, backup);
      expect(backup.mock.calls).toEqual(version === 0 ? [] : [[14]]);
      expect(await readUserVersion(old.handle)).toBe(SCHEMA_VERSION);
      expect(await schemaOf(old.handle)).toEqual(expected);
    },
  );

  it("counts an unversioned file that has table task as version 1 and keeps its rows", async () => {
    const { handle, bridge } = await fresh();
    await handle.execute(migrationStatements(1, "")[0][0]);
    await handle.execute(
      "INSERT INTO task (id,title,created_at,updated_at) VALUES ('t1','Old task','2020-01-01T00:00:00.000Z','2020-01-01T00:00:00.000Z')",
    );
    const before = bridge.calls.length;
    const backup = backupSpy();
    await migrateDatabase(handle, backup);
    expect(backup).toHaveBeenCalledTimes(1);
    const versions = bridge.calls
      .slice(before)
      .map((c) => String((c.args as { query?: string }).query))
      .filter((q) => q.startsWith("PRAGMA user_version ="));
    expect(versions).toEqual(Array.from({ length: 13 }, (_, i) => `PRAGMA user_version = ${i + 2}`));
    expect(await handle.select("SELECT id, case_id, kind, keep_private FROM task")).toEqual([
      { id: "t1", case_id: "tasks", kind: "task", keep_private: 0 },
    ]);
    const [{ updated_at }] = await handle.select<{ updated_at: string }>("SELECT updated_at FROM cases WHERE id='tasks'");
    expect(updated_at).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  });

  it("asks nothing and changes nothing at the current version", async () => {
    const t = await atVersion(14);
    const backup = backupSpy();
    await migrateDatabase(t.handle, backup);
    expect(backup).not.toHaveBeenCalled();
  });

  it("refuses a database written by a newer release without asking for a backup or writing", async () => {
    const { handle } = await fresh();
    await handle.execute("CREATE TABLE task (id TEXT PRIMARY KEY, title TEXT NOT NULL, future_column TEXT)");
    await handle.execute("PRAGMA user_version = 15");
    const backup = backupSpy();
    await expect(migrateDatabase(handle, backup)).rejects.toThrow(newerSchemaMessage(15));
    expect(newerSchemaMessage(15)).toBe(
      "the database has schema version 15, newer than this release understands (14); update Vorlane to open it",
    );
    expect(backup).not.toHaveBeenCalled();
    expect(await readUserVersion(handle)).toBe(15);
    expect(await handle.select("SELECT name FROM sqlite_master WHERE name='settings'")).toEqual([]);
  });

  it("backs up an unversioned file that holds anything, and stops before any step when that fails", async () => {
    const { handle } = await fresh();
    await handle.execute("CREATE TABLE notes_of_mine (body TEXT)");
    const backup = vi.fn(async () => {
      throw "could not back up the write-ahead log: No space left on device (os error 28)";
    });
    await expect(migrateDatabase(handle, backup)).rejects.toBe(
      "could not back up the write-ahead log: No space left on device (os error 28)",
    );
    expect(backup.mock.calls).toEqual([[14]]);
    expect(await readUserVersion(handle)).toBe(0);
    expect(await handle.select("SELECT name FROM sqlite_master")).toEqual([{ name: "notes_of_mine" }]);
  });

  it("skips a column an interrupted older release already added", async () => {
    const t = await atVersion(1);
    await t.handle.execute("ALTER TABLE task ADD COLUMN flag INTEGER NOT NULL DEFAULT 0");
    await migrateDatabase(t.handle, backupSpy());
    expect(await readUserVersion(t.handle)).toBe(14);
  });

  it("rolls a failing step back whole, keeps the steps before it, and resumes after a fix", async () => {
    const t = await atVersion(1);
    // A view where step 2 expects the table: its CREATE TABLE cases and seed row come first,
    // then ALTER TABLE task fails with a non-duplicate error.
    await t.handle.execute("ALTER TABLE task RENAME TO task_old");
    await t.handle.execute("CREATE VIEW task AS SELECT * FROM task_old");
    const backup = backupSpy();
    await expect(migrateDatabase(t.handle, backup)).rejects.toBe("Cannot add a column to a view");
    expect(await readUserVersion(t.handle)).toBe(1);
    expect(await t.handle.select("SELECT name FROM sqlite_master WHERE name='cases'")).toEqual([]);

    // Step 10 fails after steps 2..9 committed: user_version stays at 9.
    await t.handle.execute("DROP VIEW task");
    await t.handle.execute("ALTER TABLE task_old RENAME TO task");
    await t.handle.execute("CREATE TABLE event (id TEXT PRIMARY KEY)");
    await expect(migrateDatabase(t.handle, backup)).rejects.toBe("no such column: starts_at");
    expect(await readUserVersion(t.handle)).toBe(9);
    expect(await t.handle.select("SELECT key FROM settings WHERE key='calendarShowTasks'")).toEqual([]);

    await t.handle.execute("DROP TABLE event");
    await migrateDatabase(t.handle, backup);
    expect(backup.mock.calls).toEqual([[14], [14], [14]]);
    expect(await readUserVersion(t.handle)).toBe(14);
  });

  it.each([
    ["Alt+Space,Ctrl+Space", "Alt+Shift+Space,Pause"],
    ["Alt+Space", "Alt+Space"],
    ["Ctrl+Alt+K,Pause", "Ctrl+Alt+K,Pause"],
  ])("step 11 turns the hotkey list %j into %j", async (stored, after) => {
    const t = await atVersion(10);
    await t.handle.execute("INSERT INTO settings (key,value) VALUES ('panel.hotkeys',$1)", [stored]);
    await migrateDatabase(t.handle, backupSpy());
    expect(await t.handle.select("SELECT value FROM settings WHERE key='panel.hotkeys'")).toEqual([{ value: after }]);
  });
});
