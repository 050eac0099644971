import { afterEach, beforeEach, expect, it } from "vitest";
import { removeFakeBridge } from "../test/fakeBridge";
import { installSqlHostBridge, SqlHost } from "../test/sqlHost";
import { Database } from "./sql";

let host: SqlHost;
beforeEach(() => {
  host = new SqlHost();
  installSqlHostBridge(host);
});
afterEach(async () => {
  removeFakeBridge();
  await host.stop();
});

it("runs multi-statement text and binds $N by number, however often it appears", async () => {
  const db = await Database.load("sqlite:t.db");
  expect(db.path).toBe("sqlite:t.db");
  await db.execute("CREATE TABLE a (x, y); CREATE TABLE b (z);");
  expect(await db.execute("INSERT INTO a VALUES ($2, $1), ($1, $2)", ["one", 2])).toEqual({ rowsAffected: 2, lastInsertId: 2 });
  expect(await db.select("SELECT x, y FROM a WHERE x = $1 OR y = $1 ORDER BY rowid", [2])).toEqual([
    { x: 2, y: "one" },
    { x: "one", y: 2 },
  ]);
  await db.execute("INSERT INTO b VALUES ($1), ($2), ($3)", [true, null, 1.5]);
  expect(await db.select("SELECT z FROM b ORDER BY rowid")).toEqual([{ z: 1 }, { z: null }, { z: 1.5 }]);
});

it("rejects with the service's own text", async () => {
  await expect(Database.load("sqlite:../escape.db")).rejects.toBe("invalid database name: ../escape.db");
  const db = await Database.load("sqlite:t.db");
  await expect(db.select("SELECT * FROM nope")).rejects.toBe("no such table: nope");
  await expect(db.select("SELECT $2 AS v", [1])).rejects.toBe("wrong number of parameters: $2 used but 1 value(s) given");
  expect(await db.close()).toBe(true);
  await expect(db.select("SELECT 1")).rejects.toBe("database sqlite:t.db not loaded");
});
