// The main page's one database handle. The start-up opens it once; every repository uses it.
import { Database } from "../../platform/sql";
import { DataHandle, type SqlHandle } from "./handle";

/** The address of the application's database: `vorlane.db` in the per-user folder. */
export const DATABASE_URL = "sqlite:vorlane.db";

/** The open handle; undefined until `setDatabase` (or the start-up) ran. */
export let db: DataHandle | undefined;

/** Makes `handle` the handle every repository uses, and answers it. */
export function setDatabase(handle: SqlHandle): DataHandle {
  db = handle instanceof DataHandle ? handle : new DataHandle(handle);
  return db;
}

/** Loads the database at `url` through the SQL service. Rejects with the service's text. */
export async function loadDatabase(url: string = DATABASE_URL): Promise<Database> {
  return await Database.load(url);
}

/** The open handle. Throws "the database is not open" before the start-up opened it. */
export function database(): DataHandle {
  if (!db) throw new Error("the database is not open");
  return db;
}
