// What the data modules need of a database: the two statement operations of the SQL page API, and
// transactions on its one connection.
import type { BindValue, QueryResult } from "../../platform/sql";
import { createOutboxCapture, type OutboxCapture } from "./outboxCapture";

export type { BindValue, QueryResult };

/** The statement operations of a loaded database (the SQL page API's `Database` has them). */
export interface SqlHandle {
  execute(query: string, values?: readonly BindValue[]): Promise<QueryResult>;
  select<T = Record<string, unknown>>(query: string, values?: readonly BindValue[]): Promise<T[]>;
}

/** How a transaction begins: taking the write lock at once, or (for reads) at the first write. */
type Begin = "BEGIN IMMEDIATE" | "BEGIN";

/**
 * Runs `work` between "BEGIN IMMEDIATE" (or `begin`) and "COMMIT" on `handle`. When BEGIN, `work`
 * or COMMIT fails, "ROLLBACK" is issued (its own failure is ignored) and the first error is
 * rethrown. The caller must make sure nothing else issues statements on the connection meanwhile
 * (see `DataHandle`): they would become part of the transaction.
 */
export async function runInTransaction<T>(handle: SqlHandle, work: () => Promise<T>, begin: Begin = "BEGIN IMMEDIATE"): Promise<T> {
  await handle.execute(begin);
  try {
    const result = await work();
    await handle.execute("COMMIT");
    return result;
  } catch (error) {
    try {
      await handle.execute("ROLLBACK");
    } catch {
      // Nothing to roll back (COMMIT may have ended the transaction); the first error matters.
    }
    throw error;
  }
}

/**
 * The page's shared database handle. Statements issued through it run as issued, except while a
 * transaction of `transaction` is open or asked for: then they wait until the transactions asked
 * for before them have ended, so that a statement of an unrelated operation never lands inside
 * (and is never rolled back with) someone else's transaction, and a write issued after a batch
 * was asked for is never overtaken (and overwritten) by the batch. Transactions run one at a
 * time, in the order they were asked for.
 */
export class DataHandle implements SqlHandle {
  readonly raw: SqlHandle;
  /** Whether writes of synced records through this handle are queued for sync (off at first). */
  readonly outbox: OutboxCapture = createOutboxCapture();
  /** Settles when the last transaction asked for has ended. */
  #gate: Promise<void> = Promise.resolve();
  /** Transactions asked for and not ended yet. */
  #pending = 0;

  constructor(raw: SqlHandle) {
    this.raw = raw;
  }

  async execute(query: string, values: readonly BindValue[] = []): Promise<QueryResult> {
    if (this.#pending > 0) await this.#gate;
    return this.raw.execute(query, values);
  }

  async select<T = Record<string, unknown>>(query: string, values: readonly BindValue[] = []): Promise<T[]> {
    if (this.#pending > 0) await this.#gate;
    return this.raw.select<T>(query, values);
  }

  /**
   * Runs `work` in one transaction. `work` must issue its statements through the handle it is
   * given (the shared handle would wait for the transaction, which waits for `work`). Resolves
   * with `work`'s result after COMMIT; rejects with the first error after ROLLBACK.
   */
  transaction<T>(work: (tx: SqlHandle) => Promise<T>): Promise<T> {
    return this.#alone(work, "BEGIN IMMEDIATE");
  }

  /**
   * Runs the reads of `work` as one: in a deferred transaction (no write lock), with the page's
   * other statements waiting as for `transaction`, so that rows read by several statements come
   * from one state of the database.
   */
  snapshot<T>(work: (tx: SqlHandle) => Promise<T>): Promise<T> {
    return this.#alone(work, "BEGIN");
  }

  #alone<T>(work: (tx: SqlHandle) => Promise<T>, begin: Begin): Promise<T> {
    this.#pending += 1;
    const run = this.#gate.then(async () => {
      try {
        return await runInTransaction(this.raw, () => work(this.raw), begin);
      } finally {
        this.#pending -= 1;
      }
    });
    this.#gate = run.then(
      () => undefined,
      () => undefined,
    );
    return run;
  }
}

/**
 * Runs `work` in one transaction on `handle`: through `DataHandle.transaction` when it is the
 * shared handle (other operations wait), else directly on a connection nobody else uses.
 */
export function inTransaction<T>(handle: SqlHandle, work: (tx: SqlHandle) => Promise<T>): Promise<T> {
  if (handle instanceof DataHandle) return handle.transaction(work);
  return runInTransaction(handle, () => work(handle));
}
