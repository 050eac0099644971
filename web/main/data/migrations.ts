// Bringing a database to SCHEMA_VERSION: one backup first, then the missing steps in order, each in
// its own transaction, each recording its number in PRAGMA user_version as it commits. A new, empty
// database has nothing to back up and nothing to resume: it gets every step in one transaction, in
// one statement batch (one round trip to the SQL service instead of one per statement).
import { runInTransaction, type BindValue, type SqlHandle } from "./handle";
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
    const [found] = await handle.select<{ objects: number; task: number | null }>(
      "SELECT count(*) AS objects, sum(type='table' AND name='task') AS task FROM sqlite_master",
    );
    if (Number(found?.objects ?? 0) === 0 && (await createSchema(handle))) return;
    if (Number(found?.task ?? 0) > 0) version = 1;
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
 * Gives an empty database (no table, index, view or trigger, version 0) every step at once: one
 * transaction holding all steps' statements in one batch and the final version. Answers false,
 * having changed nothing, when the database turns out not to be empty once the write lock is held;
 * rejects with the first error after rolling everything back.
 */
export async function createSchema(handle: SqlHandle): Promise<boolean> {
  const now = new Date().toISOString();
  const texts: string[] = [];
  const values: BindValue[] = [];
  for (let step = 1; step <= SCHEMA_VERSION; step++) {
    for (const [text, stepValues = []] of migrationStatements(step, now)) {
      // Each statement's $n become the batch's own numbers: its values follow the ones before.
      const offset = values.length;
      texts.push(text.replace(/\$(\d+)/g, (_, n: string) => `$${offset + Number(n)}`));
      values.push(...stepValues);
    }
  }
  texts.push(`PRAGMA user_version = ${SCHEMA_VERSION}`);
  return runInTransaction(handle, async () => {
    const [{ objects }] = await handle.select<{ objects: number }>("SELECT count(*) AS objects FROM sqlite_master");
    if (Number(objects) > 0) throw NOT_EMPTY;
    await handle.execute(texts.map((t) => t.replace(/;\s*$/, "")).join(";\n"), values);
    return true;
  }).catch((error: unknown) => {
    if (error === NOT_EMPTY) return false;
    throw error;
  });
}

const NOT_EMPTY = Symbol("the database is not empty");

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
