// Opening the application's database at launch: load it, bring it to SCHEMA_VERSION (asking the
// back end for one copy first when it holds anything), and make it the handle every repository uses.
import { callProgram, COMMANDS } from "../services/program";
import { DATABASE_URL, loadDatabase, setDatabase } from "./db";
import type { DataHandle } from "./handle";
import { migrateDatabase } from "./migrations";

/** Asks the back end to copy the database (and its write-ahead log) before a migration. */
export async function backupBeforeMigration(targetVersion: number): Promise<void> {
  await callProgram(COMMANDS.backupDatabase, { targetVersion });
}

/**
 * Loads `url`, migrates it and sets it as the shared handle. Rejects with the first failure:
 * the SQL service's, the backup command's text, a migration step's, or the refusal of a
 * database from a newer release.
 */
export async function openDatabase(url: string = DATABASE_URL): Promise<DataHandle> {
  const handle = setDatabase(await loadDatabase(url));
  await migrateDatabase(handle, backupBeforeMigration);
  return handle;
}
