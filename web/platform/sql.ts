// SQL page API: the page side of the platform's SQL service. A page loads a database by its address
// ("sqlite:vorlane.db", a file in the per-user folder) and runs statements on it; every statement
// runs on the service's one connection for that address, in the order the page issued them.
// Values are bound to `$1`, `$2`, ... by number; no value is ever written into statement text.
import { invoke } from "./core";

/** What `execute` answers. */
export interface QueryResult {
  /** Rows changed by the INSERT, UPDATE and DELETE statements of the text, summed. */
  rowsAffected: number;
  /** The connection's last inserted row id afterwards. */
  lastInsertId: number;
}

/** A value the service can bind: null (and undefined) bind NULL, booleans bind 1/0. */
export type BindValue = string | number | boolean | null | undefined;

/** A loaded database, named by the address it was loaded with. */
export class Database {
  readonly path: string;

  constructor(path: string) {
    this.path = path;
  }

  /**
   * Opens the database at `url` ("sqlite:<file name>"), creating the file when missing.
   * Rejects with the service's text (a bad address, the OS or SQLite message).
   */
  static async load(url: string): Promise<Database> {
    const path = await invoke<string>("plugin:sql|load", { db: url });
    return new Database(path);
  }

  /**
   * Runs every statement of `query` with `values` bound by number. Rejects with SQLite's own
   * message; statements of the text before a failing one stay done.
   */
  async execute(query: string, values: readonly BindValue[] = []): Promise<QueryResult> {
    return await invoke<QueryResult>("plugin:sql|execute", { db: this.path, query, values: [...values] });
  }

  /** Runs `query` and answers its rows, each keyed by column name. Rejects like `execute`. */
  async select<T = Record<string, unknown>>(query: string, values: readonly BindValue[] = []): Promise<T[]> {
    return await invoke<T[]>("plugin:sql|select", { db: this.path, query, values: [...values] });
  }

  /** Closes this database's connection (or, with `db`, the named one). Answers true. */
  async close(db?: string): Promise<boolean> {
    return await invoke<boolean>("plugin:sql|close", { db: db ?? this.path });
  }
}
