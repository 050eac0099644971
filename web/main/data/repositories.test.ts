import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { migratedTestDatabase, type TestDatabase } from "../../test/sqlDatabase";
import { enqueueOutbox, readOutbox, deleteOutboxItems, adoptOwnerlessOutbox } from "./outbox";
import type { CalendarEvent, Case, OutboxItem, Task } from "./records";
import { applyRemoteEvent, loadEvents } from "./repositories/calendar";
import { applyRemoteCase, createCase, deleteCase, loadCases, setCasePrivate } from "./repositories/cases";
import { addChatMessage, loadChatThread, newChatMessage, replyAfter } from "./repositories/chat";
import { wipeLocalDataForOwnerSwitch } from "./repositories/localData";
import { localUpdateTimesOf, mergeCasesByName } from "./repositories/syncRows";
import { createNote, loadDeletedNotes, loadNotes, restoreNote, softDeleteNote, updateNote } from "./repositories/notes";
import { keepRecovered, loadRecovered } from "./repositories/recovered";
import { BUILT_IN_PROJECT_URL, readSyncState, writeSyncState } from "./repositories/syncState";
import { applyRemoteTask, applyRemoteTasks, dueCheckins, dueReminders, enqueueTasksById, loadTasks, saveTask, saveTasks, saveTasksTogether, softDeleteTask, TASKS_PER_PAGE } from "./repositories/tasks";
import { replaceTasks, TASKS_PER_STATEMENT } from "./repositories/statements";
import { taskRowValues } from "./mappers";
import type { BindValue } from "./handle";
import { latestPerEntity, ownerKeyFor } from "./syncCompare";
import { ValidationError } from "./validation";

const OWNER = "https://example.test::user-1";

let t: TestDatabase;
beforeEach(async () => {
  t = await migratedTestDatabase();
});
afterEach(async () => {
  await t.stop();
});

function task(id: string, changes: Partial<Task> = {}): Task {
  return {
    id, title: `Task ${id}`, category: "other", urgency: 45, importance: 55, status: "open", checkinCount: 0,
    calendarBound: false, source: "manual", createdAt: "2026-03-01T09:00:00.000Z", updatedAt: "2026-03-01T09:00:00.000Z",
    caseId: "tasks", flag: 0, structuring: "none", aiNew: false, sortOrder: null, parentId: null, kind: "task",
    briefPinned: false, keepPrivate: false, ...changes,
  };
}

const outboxRows = () => t.handle.select<Record<string, string>>("SELECT entity, entity_id, op, owner_key, payload FROM outbox ORDER BY queued_at, rowid");

describe("tasks", () => {
  it("round-trips every field of a task through its row", async () => {
    const full = task("full", {
      notes: "call back", category: "call", urgency: 70, importance: 20, status: "snoozed", dueAt: "2026-03-02T09:00:00.000Z",
      remindAt: "2026-03-03T09:00:00.000Z", checkinAt: "2026-03-04T09:00:00.000Z", checkinCount: 2, calendarBound: true,
      source: "braindump", caseId: "work", flag: 3, structuring: "failed", aiNew: true, sortOrder: 1.5, parentId: "p",
      kind: "task", plannedAt: "2026-03-02T10:00:00.000Z", plannedMins: 45, projectData: { nextStep: "draft" },
      briefPinned: true, keepPrivate: true,
    });
    await saveTask(full);
    expect(await loadTasks()).toEqual([full]);
    const [row] = await t.handle.select("SELECT project_data, calendar_bound, sort_order FROM task");
    expect(row).toEqual({ project_data: '{"nextStep":"draft"}', calendar_bound: 1, sort_order: 1.5 });
  });

  it("loads every task with the same fields in the same order, an absent one undefined", async () => {
    // One shape for the whole list: the launch's first brief runs its pass over the tasks in the
    // interpreter, which pays for every change of shape from one task to the next.
    await saveTask(task("bare"));
    await saveTask(task("dated", { notes: "n", dueAt: "2026-03-02T09:00:00.000Z", plannedAt: "2026-03-02T10:00:00.000Z", projectData: { nextStep: "s" } }));
    const [bare, dated] = await loadTasks();
    expect(Object.keys(bare)).toEqual(Object.keys(dated));
    expect([bare.dueAt, bare.projectData, dated.dueAt]).toEqual([undefined, undefined, "2026-03-02T09:00:00.000Z"]);
  });

  it("validates before writing: a trimmed, cut title is stored, a blank one writes nothing and stops the batch", async () => {
    const long = " ".repeat(3) + "x".repeat(600);
    await expect(saveTasks([task("a", { title: long }), task("b", { title: "   " }), task("c")])).rejects.toThrow(
      new ValidationError("blank title"),
    );
    expect((await loadTasks()).map((x) => [x.id, x.title.length])).toEqual([["a", 500]]);
  });

  it("queues nothing while the capture is off, and one owned row plus one callback while it is on", async () => {
    await saveTask(task("a"));
    expect(await outboxRows()).toEqual([]);
    const onChange = vi.fn();
    t.handle.outbox.set({ ownerKey: OWNER, onChange });
    await saveTask(task("a", { title: "Renamed" }));
    const rows = await outboxRows();
    expect(rows.map(({ payload, ...rest }) => rest)).toEqual([{ entity: "task", entity_id: "a", op: "upsert", owner_key: OWNER }]);
    expect(JSON.parse(rows[0].payload)).toMatchObject({ id: "a", title: "Renamed" });
    expect(onChange).toHaveBeenCalledTimes(1);
  });

  it("saves a batch together: all of it in order and queued, or none of it", async () => {
    await saveTask(task("old"));
    await expect(saveTasksTogether([task("a"), task("b", { title: " " }), task("c")])).rejects.toThrow(new ValidationError("blank title"));
    expect((await loadTasks()).map((x) => x.id)).toEqual(["old"]);
    t.handle.outbox.set({ ownerKey: OWNER, onChange: () => {} });
    const many = Array.from({ length: 501 }, (_, i) => task(`n${i}`, { title: `  New ${i} ` }));
    await saveTasksTogether([task("old", { title: "Old again" }), ...many]);
    const loaded = await loadTasks();
    expect(loaded.map((x) => x.id)).toEqual(["old", ...many.map((x) => x.id)]);
    expect(loaded[1]).toEqual({ ...many[0], title: "New 0" });
    expect((await outboxRows()).map((r) => r.entity_id)).toEqual(["old", ...many.map((x) => x.id)]);
  });

  it("soft-deletes: the row stays, leaves the load, and its whole new state is queued", async () => {
    await saveTask(task("a"));
    t.handle.outbox.set({ ownerKey: OWNER, onChange: () => {} });
    await softDeleteTask("a");
    expect(await loadTasks()).toEqual([]);
    const [{ deleted_at, updated_at }] = await t.handle.select<{ deleted_at: string; updated_at: string }>("SELECT deleted_at, updated_at FROM task");
    expect(deleted_at).toBe(updated_at);
    const payload = JSON.parse((await outboxRows())[0].payload) as Task;
    expect(payload).toMatchObject({ id: "a", title: "Task a", deletedAt: deleted_at });
  });

  it("applies a pulled task only when it is strictly newer, keeping its place in the load order", async () => {
    await saveTasks([task("a"), task("b")]);
    await applyRemoteTask(task("a", { title: "Same time", updatedAt: "2026-03-01T09:00:00.000Z" }));
    await applyRemoteTask(task("b", { title: "Older", updatedAt: "2026-02-01T09:00:00.000Z" }));
    expect((await loadTasks()).map((x) => x.title)).toEqual(["Task a", "Task b"]);
    await applyRemoteTask(task("a", { title: "Newer", flag: 2, updatedAt: "2026-03-05T09:00:00.000Z" }));
    expect((await loadTasks()).map((x) => [x.id, x.title, x.flag])).toEqual([["a", "Newer", 2], ["b", "Task b", 0]]);
    expect(await outboxRows()).toEqual([]);
    // A full-row save moves the task to the end: that order is ranking's tie-break.
    await saveTask(task("a"));
    expect((await loadTasks()).map((x) => x.id)).toEqual(["b", "a"]);
  });

  it("writes a large pull in statements of 500 rows, each only when newer (a later duplicate too), and reads its times back as fast", async () => {
    await saveTasks([task("t7", { title: "Edited here", updatedAt: "2026-03-09T09:00:00.000Z" })]);
    const pulled = Array.from({ length: 1200 }, (_, i) => task(`t${i}`, { title: `Pulled ${i}`, updatedAt: "2026-03-05T09:00:00.000Z" }));
    pulled.push(task("t1", { title: "Older duplicate", updatedAt: "2026-03-04T09:00:00.000Z" }));
    const before = t.bridge.calls.length;
    await applyRemoteTasks(pulled);

    const inserts = t.bridge.calls.slice(before).filter((c) => String((c.args as { query: string }).query).startsWith("INSERT"));
    expect(inserts.map((c) => (c.args as { values: unknown[] }).values.length / 28)).toEqual([500, 500, 201]);
    expect(inserts.every((c) => !(c.args as { query: string }).query.includes("$"))).toBe(true);
    const titles = new Map((await loadTasks()).map((x) => [x.id, x.title]));
    expect([titles.size, titles.get("t1"), titles.get("t7"), titles.get("t1199")]).toEqual([1200, "Pulled 1", "Edited here", "Pulled 1199"]);

    const reads = t.bridge.calls.length;
    const times = await localUpdateTimesOf("task", pulled.map((x) => x.id));
    const selects = t.bridge.calls.slice(reads).map((c) => c.args as { query: string; values: unknown[] });
    expect(selects.map((c) => [c.values.length, c.query.includes("$")])).toEqual([[500, false], [500, false], [201, false]]);
    expect([times.size, times.get("t7")]).toEqual([1200, "2026-03-09T09:00:00.000Z"]);
  });

  it("loads more tasks than one statement reads, in row order, from one state of the database", async () => {
    const many = Array.from({ length: 2 * TASKS_PER_PAGE + 5 }, (_, i) => task(`t${i}`));
    for (let at = 0; at < many.length; at += TASKS_PER_STATEMENT) {
      const rows = many.slice(at, at + TASKS_PER_STATEMENT);
      await t.raw.execute(replaceTasks(rows.length), rows.flatMap(taskRowValues));
    }
    await softDeleteTask(`t${TASKS_PER_PAGE}`);
    // A save asked for once the first page is read moves its task to the end; it waits for the load.
    const read = t.raw.select.bind(t.raw);
    let saved: Promise<void> | null = null;
    t.raw.select = async <T,>(query: string, values?: readonly BindValue[]) => {
      const rows = await read<T>(query, values);
      saved ??= saveTask(task("t0", { title: "Renamed" }));
      return rows;
    };
    const loaded = await loadTasks();
    await saved;
    expect(loaded.map((x) => x.id)).toEqual(many.map((x) => x.id).filter((id) => id !== `t${TASKS_PER_PAGE}`));
    expect(loaded[0].title).toBe("Task t0");
    expect((await loadTasks()).at(-1)).toMatchObject({ id: "t0", title: "Renamed" });
  });

  it("finds due check-ins and reminders, a due check-in winning over a due reminder", async () => {
    const now = new Date("2026-03-10T12:00:00.000Z");
    const past = "2026-03-10T11:00:00.000Z";
    const later = "2026-03-10T13:00:00.000Z";
    await saveTasks([
      task("checkin", { status: "snoozed", checkinAt: past }),
      task("both", { status: "snoozed", checkinAt: past, remindAt: past }),
      task("reminder", { status: "snoozed", remindAt: past, checkinAt: later }),
      task("not-yet", { status: "snoozed", remindAt: later }),
      task("open", { remindAt: past }),
    ]);
    expect((await dueCheckins(now)).map((x) => x.id).sort()).toEqual(["both", "checkin"]);
    expect((await dueReminders(now)).map((x) => x.id)).toEqual(["reminder"]);
  });

  it("queues stored tasks by id, skipping unknown ids", async () => {
    await saveTask(task("a"));
    t.handle.outbox.set({ ownerKey: OWNER, onChange: () => {} });
    await enqueueTasksById(["a", "missing"]);
    expect((await outboxRows()).map((r) => r.entity_id)).toEqual(["a"]);
  });
});

describe("cases", () => {
  it("deletes a private case: its tasks, deleted ones too, move to Tasks and become private; all queued", async () => {
    const work = await createCase("  Work ");
    expect(work).toMatchObject({ name: "Work", position: 1, keepPrivate: false });
    await setCasePrivate(work.id, true);
    await saveTasks([task("a", { caseId: work.id }), task("b", { caseId: work.id, deletedAt: "2026-03-02T09:00:00.000Z" })]);
    t.handle.outbox.set({ ownerKey: OWNER, onChange: () => {} });
    await deleteCase(work.id);
    expect(await t.handle.select("SELECT id, case_id, keep_private FROM task ORDER BY id")).toEqual([
      { id: "a", case_id: "tasks", keep_private: 1 },
      { id: "b", case_id: "tasks", keep_private: 1 },
    ]);
    expect((await loadCases()).map((c) => c.id)).toEqual(["tasks"]);
    expect((await outboxRows()).map((r) => `${r.entity}:${r.entity_id}`)).toEqual(["task:a", "task:b", `case:${work.id}`]);
    // Deleted cases still count when the next position is picked.
    expect((await createCase("Home")).position).toBe(2);
  });

  it("refuses to delete the default case and changes nothing", async () => {
    await saveTask(task("a"));
    await expect(deleteCase("tasks")).rejects.toThrow("The default case cannot be deleted.");
    expect((await loadCases()).map((c) => c.id)).toEqual(["tasks"]);
  });

  it("leaves the case and its tasks untouched when a delete fails part-way, without swallowing other work", async () => {
    const work = await createCase("Work");
    await saveTask(task("a", { caseId: work.id }));
    t.handle.outbox.set({ ownerKey: OWNER, onChange: () => {} });
    await t.handle.execute("DROP TABLE outbox"); // queuing the moved task fails after the moves
    // Another operation issues a write the moment the delete's transaction opens: it must wait
    // for the transaction to end rather than run inside it and be rolled back with it.
    let kept: Promise<unknown> | undefined;
    t.bridge.reply("plugin:sql|execute", (args) => {
      const sent = t.host.request("execute", args as Record<string, unknown>);
      if ((args as { query: string }).query === "BEGIN IMMEDIATE") kept ??= keepRecovered("note", "AI unavailable", "buy milk");
      return sent;
    });
    await expect(deleteCase(work.id)).rejects.toBe("no such table: outbox");
    await kept;
    expect(await t.handle.select("SELECT case_id FROM task")).toEqual([{ case_id: work.id }]);
    expect((await loadCases()).map((c) => c.name)).toEqual(["Tasks", "Work"]);
    expect((await loadRecovered()).map((r) => r.text)).toEqual(["buy milk"]);
  });

  it("applies a pulled case only when strictly newer", async () => {
    const work = await createCase("Work");
    const older: Case = { ...work, name: "Old", updatedAt: "2000-01-01T00:00:00.000Z" };
    await applyRemoteCase(older);
    expect((await loadCases())[1].name).toBe("Work");
    await applyRemoteCase({ ...work, name: "New", updatedAt: "2999-01-01T00:00:00.000Z" });
    expect((await loadCases())[1].name).toBe("New");
  });
});

describe("events", () => {
  it("applies a pulled event only when strictly newer: an edit made after the sync engine compared them stays", async () => {
    const event: CalendarEvent = {
      id: "e1", title: "Dentist", startsAt: "2026-03-02T09:00:00.000Z", endsAt: "2026-03-02T10:00:00.000Z", allDay: false,
      origin: "local", status: "confirmed", reminders: [], createdAt: "2026-03-01T09:00:00.000Z", updatedAt: "2026-03-01T12:00:00.000Z",
    };
    await applyRemoteEvent(event);
    await applyRemoteEvent({ ...event, title: "Older pull", updatedAt: "2026-03-01T11:00:00.000Z" });
    await applyRemoteEvent({ ...event, title: "Same time", updatedAt: "2026-03-01T12:00:00.000Z" });
    expect((await loadEvents()).map((e) => e.title)).toEqual(["Dentist"]);
    await applyRemoteEvent({ ...event, title: "Newer", reminders: [10], updatedAt: "2026-03-01T13:00:00.000Z" });
    expect((await loadEvents()).map((e) => [e.title, e.reminders])).toEqual([["Newer", [10]]]);
  });
});

describe("merging cases by name", () => {
  it("moves a case's tasks into the account's case of that name and retires it, all of it or none", async () => {
    const home = await createCase(" Home ");
    const work = await createCase("Work");
    await saveTasks([task("h", { caseId: home.id }), task("w", { caseId: work.id })]);
    await t.handle.execute(
      `CREATE TRIGGER refuse_work BEFORE UPDATE OF deleted_at ON cases WHEN NEW.id = '${work.id}' BEGIN SELECT RAISE(ABORT, 'refused'); END`,
    );
    const account = new Map([["home", "server-home"], ["work", "server-work"], ["tasks", "server-tasks"]]);
    await expect(mergeCasesByName(account, "2026-03-05T09:00:00.000Z")).rejects.toThrow("refused");
    expect((await loadTasks()).map((x) => x.caseId).sort()).toEqual([home.id, work.id].sort());
    expect((await loadCases()).map((c) => c.name)).toEqual(["Tasks", "Home", "Work"]);

    await t.handle.execute("DROP TRIGGER refuse_work");
    await mergeCasesByName(account, "2026-03-05T09:00:00.000Z");
    expect((await loadTasks()).map((x) => [x.id, x.caseId, x.updatedAt])).toEqual([
      ["h", "server-home", "2026-03-05T09:00:00.000Z"],
      ["w", "server-work", "2026-03-05T09:00:00.000Z"],
    ]);
    expect((await loadCases()).map((c) => c.name)).toEqual(["Tasks"]);
  });
});

describe("notes", () => {
  it("picks positions: a new note counts deleted ones, a restored one goes after the last live note", async () => {
    const a = await createNote("A", "first");
    const b = await createNote("B", "second");
    const c = await createNote("C", "third");
    expect([a.position, b.position, c.position]).toEqual([1, 2, 3]);
    await softDeleteNote(c.id);
    await softDeleteNote(a.id);
    expect((await createNote()).position).toBe(4);
    const restored = await restoreNote(a.id);
    expect(restored?.position).toBe(5);
    await softDeleteNote(b.id);
    expect((await loadDeletedNotes()).map((n) => n.id)).toEqual([b.id, c.id]);
    expect((await loadNotes()).map((n) => n.title)).toEqual(["", "A"]);
  });

  it("validates on update and answers null for a note that is gone", async () => {
    const n = await createNote(undefined, "x");
    expect(n.title).toBe("");
    const updated = await updateNote(n.id, "  Shopping  ", " eggs".repeat(30_000));
    expect(updated?.title).toBe("Shopping");
    expect(updated?.body.length).toBe(100_000);
    expect(updated?.body.startsWith(" eggs")).toBe(true);
    await expect(updateNote(n.id, "t", 5 as unknown as string)).rejects.toThrow("note body must be a string");
    expect(await updateNote("missing", "t", "b")).toBeNull();
  });
});

describe("outbox", () => {
  it("reads, adopts and deletes rows only for their owner", async () => {
    t.handle.outbox.set({ ownerKey: OWNER, onChange: () => {} });
    await enqueueOutbox("setting", "briefMax", "upsert", { key: "briefMax", value: "4" });
    await t.handle.execute(
      "INSERT INTO outbox (id,entity,entity_id,op,payload,queued_at) VALUES ('legacy','task','x','upsert','{}','2020-01-01T00:00:00.000Z')",
    );
    expect((await readOutbox(OWNER)).map((i) => i.entityId)).toEqual(["briefMax"]);
    await adoptOwnerlessOutbox(OWNER);
    const items = await readOutbox(OWNER);
    expect(items.map((i) => i.id)[0]).toBe("legacy");
    await deleteOutboxItems(items.map((i) => i.id), "someone-else");
    expect(await readOutbox(OWNER)).toHaveLength(2);
    await deleteOutboxItems(items.map((i) => i.id), OWNER);
    expect(await readOutbox(OWNER)).toEqual([]);
  });

  it("keeps the last change of each record, in the order of those last changes", () => {
    const item = (id: string, entityId: string, queuedAt: string): OutboxItem =>
      ({ id, entity: "task", entityId, op: "upsert", payload: "{}", queuedAt });
    const items = [
      item("3", "a", "2026-01-01T00:00:03.000Z"),
      item("1", "a", "2026-01-01T00:00:01.000Z"),
      item("2", "b", "2026-01-01T00:00:02.000Z"),
      item("4", "a", "2026-01-01T00:00:04.000Z"),
    ];
    expect(latestPerEntity(items).map((i) => i.id)).toEqual(["2", "4"]);
  });

  it("makes owner keys from the lower-case address without its trailing slash", () => {
    expect(ownerKeyFor("HTTPS://Example.Supabase.CO/", "u-1")).toBe("https://example.supabase.co::u-1");
  });
});

describe("chat, History, sync state", () => {
  it("loads the newest 200 messages of a case, oldest first, and finds the reply after a message", async () => {
    for (let i = 0; i < 250; i++) {
      const m = newChatMessage("tasks", i % 2 ? "yoxel" : "user", `m${i}`, i % 2 ? [`t${i}`] : []);
      m.createdAt = new Date(Date.UTC(2026, 0, 1, 0, 0, i)).toISOString();
      await addChatMessage(m);
    }
    const thread = await loadChatThread("tasks");
    expect(thread).toHaveLength(200);
    expect([thread[0].body, thread[199].body]).toEqual(["m50", "m249"]);
    expect(replyAfter(thread, thread[0].id)).toEqual({ taskIds: ["t51"], replyId: thread[1].id });
    expect(replyAfter(thread, thread[1].id)).toEqual({ taskIds: [], replyId: null });
    expect(replyAfter(thread, "unknown")).toBeNull();
  });

  it("keeps messages written in the same millisecond in the order they were written", async () => {
    const at = "2026-01-01T09:00:00.000Z";
    for (let i = 0; i < 20; i++) await addChatMessage({ ...newChatMessage("tasks", "user", `m${i}`), createdAt: at });
    expect((await loadChatThread("tasks")).map((m) => m.body)).toEqual(Array.from({ length: 20 }, (_, i) => `m${i}`));
  });

  it("falls back to the built-in project address when the stored one is empty", async () => {
    expect(await readSyncState()).toBeNull();
    await writeSyncState({ lastPulledAt: null, projectUrl: "", publishableKey: "pk", userId: "u", userEmail: null, ownerKey: OWNER });
    expect(await readSyncState()).toEqual({
      lastPulledAt: null, projectUrl: BUILT_IN_PROJECT_URL, publishableKey: "pk", userId: "u", userEmail: null, ownerKey: OWNER,
    });
  });

  it("wipes for an owner switch all at once, or not at all", async () => {
    await saveTask(task("a"));
    await keepRecovered("dictation", "offline", "words");
    await t.handle.execute("DROP TABLE calendar_feed");
    await expect(wipeLocalDataForOwnerSwitch("new-owner")).rejects.toBe("no such table: calendar_feed");
    expect(await loadTasks()).toHaveLength(1);
    await t.handle.execute("CREATE TABLE calendar_feed (id TEXT PRIMARY KEY)");
    await wipeLocalDataForOwnerSwitch("new-owner");
    expect([await loadTasks(), await loadRecovered()]).toEqual([[], []]);
    expect(await t.handle.select("SELECT value FROM settings WHERE key='lastSyncOwnerKey'")).toEqual([{ value: "new-owner" }]);
  });
});
