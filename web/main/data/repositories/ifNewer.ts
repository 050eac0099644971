// Writing pulled records: each row replaces the stored one only when strictly newer (checked by the
// statement itself, so a local edit made since the comparison is never overwritten). Many rows a
// statement and all of them in one transaction: one commit (one flush of the log) per call and
// few statements to prepare and cross the bridge.
import { database } from "../db";
import type { BindValue } from "../handle";
import { conditionalUpsertSql } from "../syncCompare";

/** Rows one statement writes at most (500 tasks of 28 values: 14,000, within SQLite's 32,766). */
export const ROWS_PER_STATEMENT = 500;

/** Writes `rows` (each the values of `columns`) in one transaction; a failure writes none. */
export async function writeIfNewer(table: string, columns: readonly string[], rows: readonly BindValue[][]): Promise<void> {
  await database().transaction(async (tx) => {
    for (let at = 0; at < rows.length; at += ROWS_PER_STATEMENT) {
      const chunk = rows.slice(at, at + ROWS_PER_STATEMENT);
      await tx.execute(conditionalUpsertSql(table, columns, chunk.length), chunk.flat());
    }
  });
}
