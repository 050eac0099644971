import { afterEach, beforeEach, expect, it } from "vitest";
import { migratedTestDatabase, type TestDatabase } from "../../test/sqlDatabase";
import { normalizeOnLaunch } from "./normalize";

const NOW = new Date("2026-03-10T12:00:00.000Z");
const DAY = 86_400_000;
const ago = (ms: number) => new Date(NOW.getTime() - ms).toISOString();

let t: TestDatabase;
beforeEach(async () => {
  t = await migratedTestDatabase();
});
afterEach(async () => {
  await t.stop();
});

async function addTask(id: string, fields: { aiNew?: number; status?: string; createdAt: string; deletedAt?: string; structuring?: string }) {
  await t.handle.execute(
    "INSERT INTO task (id,title,created_at,updated_at,ai_new,status,deleted_at,structuring) VALUES ($1,$1,$2,$2,$3,$4,$5,$6)",
    [id, fields.createdAt, fields.aiNew ?? 0, fields.status ?? "open", fields.deletedAt ?? null, fields.structuring ?? "none"],
  );
}

it("archives only unkept, open, live AI suggestions older than pendingArchiveDays and answers their ids", async () => {
  await t.handle.execute("UPDATE settings SET value='7' WHERE key='pendingArchiveDays'");
  await addTask("old-suggestion", { aiNew: 1, createdAt: ago(8 * DAY) });
  await addTask("young-suggestion", { aiNew: 1, createdAt: ago(6 * DAY) });
  await addTask("kept", { aiNew: 0, createdAt: ago(8 * DAY) });
  await addTask("done", { aiNew: 1, status: "done", createdAt: ago(8 * DAY) });
  await addTask("deleted", { aiNew: 1, createdAt: ago(8 * DAY), deletedAt: ago(DAY) });

  expect(await normalizeOnLaunch(t.handle, NOW)).toEqual(["old-suggestion"]);
  const rows = await t.handle.select<{ id: string; status: string; updated_at: string }>(
    "SELECT id, status, updated_at FROM task ORDER BY id",
  );
  expect(Object.fromEntries(rows.map((r) => [r.id, r.status]))).toEqual({
    "old-suggestion": "archived",
    "young-suggestion": "open",
    kept: "open",
    done: "done",
    deleted: "open",
  });
  expect(rows.find((r) => r.id === "old-suggestion")!.updated_at).toBe(NOW.toISOString());
  expect(await normalizeOnLaunch(t.handle, NOW)).toEqual([]);
});

it.each([["0"], ["-3"], ["soon"]])("uses 30 days when pendingArchiveDays is %j", async (stored) => {
  await t.handle.execute("UPDATE settings SET value=$1 WHERE key='pendingArchiveDays'", [stored]);
  await addTask("29", { aiNew: 1, createdAt: ago(29 * DAY) });
  await addTask("31", { aiNew: 1, createdAt: ago(31 * DAY) });
  expect(await normalizeOnLaunch(t.handle, NOW)).toEqual(["31"]);
});

it("marks interrupted background sorts failed and deletes chat older than 10 days", async () => {
  await addTask("sorting", { createdAt: ago(DAY), structuring: "running" });
  await addTask("failed-before", { createdAt: ago(DAY), structuring: "failed" });
  for (const [id, at] of [["stale", ago(10 * DAY + 1)], ["fresh", ago(9 * DAY)]]) {
    await t.handle.execute(
      "INSERT INTO chat_messages (id,case_id,role,body,created_at) VALUES ($1,'tasks','user','hi',$2)",
      [id, at],
    );
  }
  await normalizeOnLaunch(t.handle, NOW);
  expect(await t.handle.select("SELECT id, structuring FROM task ORDER BY id")).toEqual([
    { id: "failed-before", structuring: "failed" },
    { id: "sorting", structuring: "failed" },
  ]);
  expect(await t.handle.select("SELECT id FROM chat_messages")).toEqual([{ id: "fresh" }]);
});
