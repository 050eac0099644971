// Batch edits killed part way. Each batch runs once to learn the statements it sends, then once
// for each of them with the SQL service killed (SIGKILL) just before that statement; the database
// opened again must hold the whole batch or none of it, outbox entries included.
import { copyFileSync, existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { migratedTestDatabase, openTestDatabase, type TestDatabase } from "../../test/sqlDatabase";
import { SqlHost } from "../../test/sqlHost";
import { makeTask as task } from "../../test/tasks";
import { deleteCaseAndMoveTasks } from "../cases/caseActions";
import type { Task } from "../data/records";
import { loadCases } from "../data/repositories/cases";
import { loadTasks, saveTasks } from "../data/repositories/tasks";
import { initialMainState, useStore } from "../data/store";
import { deleteTask } from "../taskrow/taskActions";
import { completeSection, deleteSection, undoDeleteSection } from "./caseOps";
import { deleteTasks, moveToCase, restoreTasks } from "./taskOps";
import { fakeTelemetry } from "../../test/fakeTelemetry";

const DB_FILE = "vorlane.db";
const DB = `sqlite:${DB_FILE}`;

const inStore = (id: string): Task => useStore.getState().tasks.find((t) => t.id === id)!;
const heading = (id: string, sortOrder: number) => task(id, { kind: "heading", title: id, sortOrder });

/** A case with loose tasks and two sections; "a" has two subtasks; a second case "work". */
const FIXTURE: Task[] = [
  task("loose", { sortOrder: 5 }),
  heading("H", 10),
  task("a", { sortOrder: 20 }),
  task("a1", { parentId: "a" }),
  task("a2", { parentId: "a", status: "done" }),
  task("b", { sortOrder: 30 }),
  heading("H2", 40),
  task("c", { sortOrder: 50 }),
  task("w", { caseId: "work" }),
];

/** Sets up what a batch needs (not killed) and answers the batch. */
type Batch = () => Promise<() => Promise<unknown>>;

const batches: Array<[string, Batch]> = [
  ["Delete section and its tasks", async () => () => deleteSection(inStore("H"), true)],
  ["Delete section, keep tasks", async () => () => deleteSection(inStore("H"), false)],
  ["Complete everything in it", async () => () => completeSection("tasks", "H")],
  ["Undo of Delete section and its tasks", async () => {
    const result = (await deleteSection(inStore("H"), true))!;
    return () => undoDeleteSection(result);
  }],
  ["Undo of Delete section, keep tasks", async () => {
    const result = (await deleteSection(inStore("H"), false))!;
    return () => undoDeleteSection(result);
  }],
  ["Delete task (Task settings) of a parent", async () => () => deleteTask("a", fakeTelemetry())],
  ["Undo of a task's delete with its subtasks", async () => {
    const removed = await deleteTasks(["a"]);
    return () => restoreTasks(removed);
  }],
  ["Move a parent to another case", async () => () => moveToCase("a", "work")],
  ["Delete a case", async () => () => deleteCaseAndMoveTasks(useStore.getState().cases.find((c) => c.id === "work")!)],
];

let template = "";
let t: TestDatabase | null = null;
beforeAll(async () => {
  const made = await migratedTestDatabase();
  await made.handle.execute("INSERT INTO cases (id, name, position, updated_at) VALUES ('work', 'Work', 1, $1)", ["2026-03-01T09:00:00.000Z"]);
  await saveTasks(FIXTURE);
  await made.host.stop(false);
  template = made.host.folder;
});
afterAll(() => rmSync(template, { recursive: true, force: true }));
afterEach(async () => {
  await t?.stop();
  t = null;
});

/** A copy of the fixture's database, the store loaded from it, changes queued from here on. */
async function start(): Promise<TestDatabase> {
  const folder = mkdtempSync(join(tmpdir(), "yx-batch-"));
  for (const file of [DB_FILE, `${DB_FILE}-wal`]) {
    if (existsSync(join(template, file))) copyFileSync(join(template, file), join(folder, file));
  }
  t = await openTestDatabase(DB_FILE, folder);
  useStore.setState(initialMainState());
  useStore.getState().setTasks(await loadTasks());
  useStore.getState().setCases(await loadCases());
  t.handle.outbox.set({ ownerKey: "owner", onChange: () => {} });
  return t;
}

/**
 * Counts the statements sent from now on; with `killAt`, the service is killed just before the
 * statement of that number, and it and every later one fail as they would in the page.
 */
function countStatements(db: TestDatabase, killAt?: number): () => number {
  let sent = 0;
  for (const cmd of ["execute", "select"] as const) {
    db.bridge.reply(`plugin:sql|${cmd}`, async (args) => {
      sent += 1;
      if (sent === killAt) await db.host.kill();
      return db.host.request(cmd, args as Record<string, unknown>);
    });
  }
  return () => sent;
}

/** What a batch may change, without times: tasks, cases and the queued entries. */
async function contents(host: SqlHost): Promise<unknown> {
  await host.request("load", { db: DB });
  const select = (query: string) => host.request("select", { db: DB, query, values: [] });
  return {
    tasks: await select(
      "SELECT id, case_id, status, deleted_at IS NOT NULL AS deleted, sort_order, parent_id FROM task ORDER BY id",
    ),
    cases: await select("SELECT id, deleted_at IS NOT NULL AS deleted FROM cases ORDER BY id"),
    outbox: await select("SELECT entity, entity_id, COUNT(*) AS n FROM outbox GROUP BY entity, entity_id ORDER BY entity, entity_id"),
  };
}

/** The database of a killed service, opened by a new one (the way the next launch finds it). */
async function afterKill(db: TestDatabase): Promise<unknown> {
  const again = new SqlHost(db.host.folder);
  try {
    return await contents(again);
  } finally {
    await again.stop(false);
  }
}

describe("a batch edit killed part way leaves all of it or none", () => {
  it.each(batches)("%s", async (_, prepare) => {
    let db = await start();
    let run = await prepare();
    const before = await contents(db.host);
    const sent = countStatements(db);
    await run();
    const statements = sent();
    const after = await contents(db.host);
    expect(after).not.toEqual(before);

    for (let killAt = 1; killAt <= statements; killAt++) {
      await db.stop();
      db = await start();
      run = await prepare();
      countStatements(db, killAt);
      await run().catch(() => {});
      expect([before, after], `killed before statement ${killAt} of ${statements}`).toContainEqual(await afterKill(db));
    }
  }, 120_000);
});
