// Bringing a database to SCHEMA_VERSION: one backup first, then the missing steps in order, each in
// its own transaction, each recording its number in PRAGMA user_version as it commits.
import { runInTransaction, type SqlHandle } from "./handle";
import { migrationStatements, SCHEMA_VERSION, type Statement } from "./schema";

/** Asks for a copy of the database before the first step runs; gets the target version. */
export type BackupCallback = (targetVersion: number) => Promise<unknown>;

/** PRAGMA user_version of the database. Rejects with SQLite's message. */
export async function readUserVersion(handle: SqlHandle): Promise<number> {
  const rows = await handle.select<{ user_version: number }>("PRAGMA user_version");
  return Number(rows[0]?.user_version ?? 0);
}

/**
 * The text of the failure for a database written by a newer release. Such a database is not
 * opened: this release's full-row writes (INSERT OR REPLACE) would reset every column a newer
 * release added, and it cannot know what else the newer schema means.
 */
export function newerSchemaMessage(version: number): string {
  return `the database has schema version ${version}, newer than this release understands (${SCHEMA_VERSION}); update Vorlane to open it`;
}

/**
 * Brings the database to SCHEMA_VERSION. A version-0 file that already has table `task` counts
 * as version 1. At SCHEMA_VERSION nothing runs. Otherwise `backup` is awaited once with
 * SCHEMA_VERSION, then steps v+1..SCHEMA_VERSION run in order. Rejects with the first error: the
 * backup's (before any step), a step's (that step rolled back, the ones before it committed), or
 * `newerSchemaMessage` for a database above SCHEMA_VERSION (nothing asked, nothing written).
 */
export async function migrateDatabase(handle: SqlHandle, backup: BackupCallback): Promise<void> {
  let version = await readUserVersion(handle);
  if (version === 0) {
    const legacy = await handle.select("SELECT name FROM sqlite_master WHERE type='table' AND name='task'");
    if (legacy.length > 0) version = 1;
  }
  if (version > SCHEMA_VERSION) throw new Error(newerSchemaMessage(version));
  if (version === SCHEMA_VERSION) return;
  await backup(SCHEMA_VERSION);
  const now = new Date().toISOString();
  for (let step = version + 1; step <= SCHEMA_VERSION; step++) {
    await runMigrationStep(handle, step, migrationStatements(step, now));
  }
}

/**
 * Runs the statements of step `version` and records the version, all in one transaction
 * (BEGIN IMMEDIATE ... COMMIT). On any failure the step is rolled back and the failing
 * statement's error is rethrown; user_version keeps its previous value.
 */
export async function runMigrationStep(handle: SqlHandle, version: number, statements: readonly Statement[]): Promise<void> {
  if (!Number.isInteger(version) || version < 1 || version > SCHEMA_VERSION) {
    throw new Error(`no migration step ${version}`);
  }
  await runInTransaction(handle, async () => {
    for (const statement of statements) await executeTolerant(handle, statement);
    // A pragma takes no bound value; the version is a checked whole number, never outside text.
    await handle.execute(`PRAGMA user_version = ${version}`);
  });
}

const ADD_COLUMN = /^\s*ALTER\s+TABLE\b[\s\S]*\bADD\s+COLUMN\b/i;

/**
 * Executes one statement. An ALTER TABLE ... ADD COLUMN that fails with "duplicate column name"
 * counts as done (an interrupted older release may have added the column already); every other
 * failure is rethrown unchanged.
 */
export async function executeTolerant(handle: SqlHandle, [text, values]: Statement): Promise<void> {
  try {
    await handle.execute(text, values ?? []);
  } catch (error) {
    if (ADD_COLUMN.test(text) && /duplicate column name/i.test(String(error))) return;
    throw error;
  }
}
