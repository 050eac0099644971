// @vitest-environment jsdom
// The sync engine against the service stand-in (its tables in PostgreSQL) and the program's SQL
// service: what one run pulls and pushes, and what it leaves out.
import { afterEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { makeTask } from "../tasks/makeTask";
import { saveTask, saveTasks } from "../data/repositories/tasks";
import { readSyncState } from "../data/repositories/syncState";
import { saveSetting } from "../data/settings";
import { LIMITS } from "../data/limits";
import { useStore } from "../data/store";
import { useCalendarStore } from "../calendar/calendarStore";
import { remoteTask, syncTestBed } from "../../test/syncTestBed";
import { pause, until } from "../../test/aiTestBed";
import { OWNERSHIP_TEXT, POKE_DELAY_MS, LAUNCH_WAIT_MS } from "./engine";
import { CANT_REACH_SERVER, SERVER_PROBLEM, SESSION_LOST } from "./serviceErrors";
import { ownerKeyFor } from "../data/syncCompare";

const bed = syncTestBed();

const status = () => useStore.getState().sync;
const posts = async (since = 0, table?: string) =>
  (await bed.restRequests(since)).filter((r) => r.method === "POST" && (table === undefined || r.key === table));
const outbox = () => bed.local("SELECT entity, entity_id, payload FROM outbox ORDER BY queued_at, rowid");

afterEach(() => {
  vi.restoreAllMocks();
});

describe("pushing", () => {
  it("pushes ten edits of one task as one upsert of the last and empties the queue", async () => {
    await bed.connect();
    const task = makeTask("Draft 0", "tasks");
    for (let i = 1; i <= 10; i++) {
      await saveTask({ ...task, title: `Draft ${i}`, updatedAt: new Date(Date.parse(task.updatedAt) + i).toISOString() });
    }
    expect(await outbox()).toHaveLength(10);
    expect(bed.timers.count(POKE_DELAY_MS)).toBe(1);
    const since = await bed.mark();
    await bed.timers.fire(POKE_DELAY_MS);

    expect((await posts(since)).map((r) => [r.key, (r.body as { title: string }).title])).toEqual([["task", "Draft 10"]]);
    expect(await outbox()).toEqual([]);
    expect((await bed.serverRows("task")).map((r) => r.title)).toEqual(["Draft 10"]);
    expect(status()).toMatchObject({ syncStatus: "idle", syncError: null, lostChanges: 0 });
  });

  it.each([
    ["the local row is newer", "local"],
    ["the server holds a newer version", "server"],
  ])("sends nothing when %s, and drops the queued change", async (_, newer) => {
    await bed.connect();
    const task = makeTask("queued", "tasks", "2026-03-01T09:00:00.000Z");
    await saveTask(task);
    if (newer === "local") {
      await bed.db.handle.execute("UPDATE task SET title = 'edited', updated_at = '2026-03-01T10:00:00.000Z' WHERE id = $1", [task.id]);
    } else {
      const other = await bed.otherDevice();
      await other.upsert("task", remoteTask(task.id, { title: "from the other device", updated_at: "2026-03-01T11:00:00.000Z" }));
    }
    const since = await bed.mark();
    await bed.services.sync.runSync();

    expect(await posts(since)).toEqual([]);
    expect(await outbox()).toEqual([]);
    const [row] = await bed.local("SELECT title FROM task WHERE id = $1", [task.id]);
    expect(row.title).toBe(newer === "local" ? "edited" : "from the other device");
  });

  it("drops a change the server refuses as a constraint violation, and stops at a refused write keeping the rest queued", async () => {
    await bed.connect();
    await bed.standin.sql("CREATE UNIQUE INDEX task_title_once ON task (user_id, title)");
    await bed.standin.sql("CREATE POLICY no_forbidden ON task AS RESTRICTIVE FOR INSERT TO authenticated WITH CHECK (title <> 'forbidden')");
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const at = (ms: number) => new Date(Date.parse("2026-03-01T09:00:00.000Z") + ms).toISOString();
    const tasks = [
      makeTask("dup", "tasks", at(1)),
      makeTask("dup", "tasks", at(2)),
      makeTask("forbidden", "tasks", at(3)),
      makeTask("after", "tasks", at(4)),
    ];
    for (const task of tasks) await saveTask(task);
    await bed.services.sync.runSync();

    expect(status()).toMatchObject({ syncStatus: "error", syncError: 'push task: new row violates row-level security policy "no_forbidden" for table "task"' });
    expect(warn).toHaveBeenCalledWith("[sync] dropped an unpushable outbox item", "task", tasks[1].id, expect.stringMatching(/^23505: duplicate key value/));
    expect((await outbox()).map((r) => r.entity_id)).toEqual([tasks[2].id, tasks[3].id]);
    expect((await bed.serverRows("task")).map((r) => r.title)).toEqual(["dup"]);
  });

  it("drops a payload that is not an object and an event of a feed, and says how many changes could not be synced", async () => {
    const userId = await bed.connect();
    const owner = ownerKeyFor(bed.standin.origin, userId);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const feedEvent = {
      id: "e1", title: "Standup", startsAt: "2026-03-02T09:00:00.000Z", endsAt: "2026-03-02T09:15:00.000Z", allDay: false,
      origin: "ics", status: "confirmed", reminders: [], createdAt: "2026-03-01T09:00:00.000Z", updatedAt: "2026-03-01T09:00:00.000Z",
    };
    for (const [id, entity, entityId, payload] of [
      ["o1", "task", "t1", "[1,2]"],
      ["o2", "event", "e1", JSON.stringify(feedEvent)],
    ]) {
      await bed.db.handle.execute("INSERT INTO outbox (id,entity,entity_id,op,payload,queued_at,owner_key) VALUES ($1,$2,$3,'upsert',$4,$5,$6)", [
        id, entity, entityId, payload, "2026-03-01T09:00:00.000Z", owner,
      ]);
    }
    await bed.services.sync.runSync();

    expect(warn.mock.calls).toEqual([
      ["[sync] dropped an unpushable outbox item", "task", "t1", "payload is not a JSON object"],
      ["[sync] dropped an unpushable outbox item", "event", "e1", "Refusing to sync an ics event (e1): external calendar data never leaves the device (ADR 0002)."],
    ]);
    expect(await posts()).toEqual([]);
    expect(await outbox()).toEqual([]);
    expect(status()).toMatchObject({ syncStatus: "idle", lostChanges: 2 });
  });

  it("never pushes another account's queued changes", async () => {
    await bed.connect();
    await bed.db.handle.execute("INSERT INTO outbox (id,entity,entity_id,op,payload,queued_at,owner_key) VALUES ('o1','task','t1','upsert',$1,$2,$3)", [
      JSON.stringify(makeTask("someone else's", "tasks", "2026-03-01T09:00:00.000Z", "t1")), "2026-03-01T09:00:00.000Z", "https://elsewhere::other",
    ]);
    await bed.services.sync.runSync();
    expect(await posts()).toEqual([]);
    expect(await outbox()).toHaveLength(1);
  });
});

describe("pulling", () => {
  it("brings another device's rows of every table, reloads the lists and moves each table's watermark past its rows", async () => {
    const other = await bed.otherDevice();
    await bed.connect();
    await other.upsert("cases", { id: "c1", name: "Garden", position: 1, updated_at: "2026-03-01T09:00:00.000Z" });
    await other.upsert("task", remoteTask("t1", { title: "Water the roses", case_id: "c1", project_data: { nextStep: "buy a can" } }));
    await other.upsert("note", { id: "n1", title: "Seeds", body: "  tomatoes", position: 1, created_at: "2026-03-01T09:00:00Z", updated_at: "2026-03-01T09:00:00Z" });
    await other.upsert("event", {
      id: "e1", title: "Market", starts_at: "2026-03-07T09:00:00Z", ends_at: "2026-03-07T10:00:00Z", origin: "local",
      reminders: [15], exdates: null, created_at: "2026-03-01T09:00:00Z", updated_at: "2026-03-01T09:00:00Z",
    });
    await other.upsert("setting_sync", { key: "briefMax", value: "7", updated_at: "2026-03-01T09:00:00Z" }, "key");
    await bed.services.sync.runSync();

    const store = useStore.getState();
    expect(store.tasks.map((t) => [t.title, t.caseId, t.projectData])).toEqual([["Water the roses", "c1", { nextStep: "buy a can" }]]);
    expect(store.cases.map((c) => c.name)).toEqual(["Tasks", "Garden"]);
    expect(store.notes.map((n) => [n.title, n.body])).toEqual([["Seeds", "  tomatoes"]]);
    expect(useCalendarStore.getState().events.map((e) => [e.title, e.reminders, e.origin])).toEqual([["Market", [15], "local"]]);
    expect(store.settings.briefMax).toBe(7);
    expect(await bed.local("SELECT value FROM settings WHERE key = 'briefMax'")).toEqual([{ value: "7" }]);

    const tables = ["task", "cases", "note", "event", "setting_sync"];
    const stamps: Record<string, string> = {};
    for (const table of tables) {
      const [{ s }] = await bed.standin.sql<{ s: string }>(
        `SELECT to_char(max(synced_at) AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"') AS s FROM ${table}`,
      );
      stamps[table] = s;
    }
    expect((await readSyncState())?.lastPulledAt).toEqual(stamps);

    const since = await bed.mark();
    await bed.services.sync.runSync();
    const pulls = (await bed.restRequests(since)).filter((r) => r.method === "GET");
    expect(pulls.map((r) => [r.key, r.params.get("synced_at")])).toEqual(tables.map((t) => [t, `gte.${stamps[t]}`]));
  });

  it("reads everything again after the watermark once shared by all tables, past which rows may have been skipped", async () => {
    const other = await bed.otherDevice();
    await bed.connect();
    await other.upsert("task", remoteTask("t1", { title: "skipped once" }));
    await bed.db.handle.execute("UPDATE sync_state SET last_pulled_at = '2999-01-01T00:00:00.000Z'");
    await bed.services.sync.runSync();
    expect(await bed.local("SELECT title FROM task")).toEqual([{ title: "skipped once" }]);
    expect(Object.keys((await readSyncState())?.lastPulledAt ?? {})).toEqual(["task"]);
  });

  it("keeps a local row that is newer, and a pulled row at the watermark changes nothing", async () => {
    const other = await bed.otherDevice();
    await bed.connect();
    const mine = makeTask("mine, newer", "tasks", "2026-03-02T09:00:00.000Z", "t1");
    await saveTasks([mine]);
    await other.upsert("task", remoteTask("t1", { title: "theirs, older" }));
    await other.upsert("task", remoteTask("t2", { title: "theirs" }));
    await bed.services.sync.runSync();
    await bed.services.sync.runSync();
    expect((await bed.local("SELECT id, title FROM task ORDER BY id")).map((r) => r.title)).toEqual(["mine, newer", "theirs"]);
  });

  it("holds pulled rows to their domains and skips those it cannot store, saying how many", async () => {
    const other = await bed.otherDevice();
    await bed.connect();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await other.upsert("task", remoteTask("t1", { category: "chores", urgency: 400, importance: -3, status: "later", flag: 9, kind: "list", source: "fax", planned_mins: 50 }));
    await other.upsert("task", remoteTask("t2", { title: "   " }));
    await other.upsert("task", remoteTask("t3", { due_at: "someday" }));
    await other.upsert("cases", { id: "c1", name: "  ", position: 1, updated_at: "2026-03-01T09:00:00Z" });
    await other.upsert("event", {
      id: "e1", title: "Backwards", starts_at: "2026-03-07T10:00:00Z", ends_at: "2026-03-07T09:00:00Z", origin: "local",
      reminders: [], created_at: "2026-03-01T09:00:00Z", updated_at: "2026-03-01T09:00:00Z",
    });
    await other.upsert("setting_sync", { key: "briefMax", value: "25", updated_at: "2026-03-01T09:00:00Z" }, "key");
    await other.upsert("setting_sync", { key: "skin", value: "terminal", updated_at: "2026-03-01T09:00:00Z" }, "key");
    await other.upsert("setting_sync", { key: "pendingArchiveDays", value: "7".repeat(LIMITS.settingValue + 1), updated_at: "2026-03-01T09:00:00Z" }, "key");
    await bed.services.sync.runSync();

    expect(await bed.local("SELECT id, category, urgency, importance, status, flag, kind, source, planned_mins FROM task")).toEqual([
      { id: "t1", category: "other", urgency: 100, importance: 0, status: "open", flag: 3, kind: "task", source: "manual", planned_mins: 45 },
    ]);
    expect(await bed.local("SELECT id FROM cases WHERE id = 'c1'")).toEqual([]);
    expect(await bed.local("SELECT id FROM event")).toEqual([]);
    // An out-of-range number is kept as pulled and applied within its bounds; unsynced keys never land.
    expect(await bed.local("SELECT key, value FROM settings WHERE key IN ('briefMax', 'skin')")).toEqual([{ key: "briefMax", value: "25" }]);
    expect(useStore.getState().settings.briefMax).toBe(10);
    expect(warn.mock.calls.map((c) => c.slice(0, 3))).toEqual([
      ["[sync] skipped a pulled task row", "t2", "blank title"],
      ["[sync] skipped a pulled task row", "t3", "Invalid time value"],
      ["[sync] skipped a pulled case row", "c1", "blank case name"],
      ["[sync] skipped a pulled event row", "e1", "event ends before it starts"],
      ["[sync] skipped a pulled setting row", "pendingArchiveDays", "setting value is too long"],
    ]);
    expect(status()).toMatchObject({ syncStatus: "idle", lostChanges: 5 });
  });

  it("stores a pulled text holding half an emoji repaired, with the other rows of the pull", async () => {
    const other = await bed.otherDevice();
    await bed.connect();
    await other.upsert("task", [remoteTask("t1", { title: "Cut here: HALF" }), remoteTask("t2", { title: "Whole" })]);
    await other.upsert("note", { id: "n1", title: "HALF", body: "body HALF", position: 1, created_at: "2026-03-01T09:00:00Z", updated_at: "2026-03-01T09:00:00Z" });
    // PostgreSQL cannot hold a lone surrogate; another server could hand one out in its JSON.
    const halves: typeof fetch = async (input, init) => {
      const answer = await bed.standin.fetch(input, init);
      if (!String(input).includes("select=*")) return answer;
      const body = (await answer.text()).replaceAll("HALF", "\\ud83d");
      return new Response(body, { status: answer.status, headers: answer.headers });
    };
    bed.fetch = halves;
    await bed.services.hosted.createSyncClient(bed.standin.origin);
    await bed.services.sync.runSync();

    expect(status()).toMatchObject({ syncStatus: "idle" });
    expect(await bed.local("SELECT id, title FROM task ORDER BY id")).toEqual([
      { id: "t1", title: "Cut here: \ufffd" },
      { id: "t2", title: "Whole" },
    ]);
    expect(await bed.local("SELECT title, body FROM note")).toEqual([{ title: "\ufffd", body: "body \ufffd" }]);
  });

  it("reads a server time without a zone as UTC and keeps a due date without a time as that date", async () => {
    const savedTz = process.env.TZ;
    process.env.TZ = "America/New_York"; // where the page would read both a day early
    onTestFinished(() => {
      process.env.TZ = savedTz;
    });
    const other = await bed.otherDevice();
    await bed.connect();
    await other.upsert("task", [
      remoteTask("t1", { due_at: "2026-03-10" }),
      remoteTask("t2", { due_at: "2026-03-10T18:30:00" }),
      remoteTask("t3", { due_at: "2026-03-10T18:30:00+02:00" }),
    ]);
    await bed.services.sync.runSync();
    expect(await bed.local("SELECT id, due_at FROM task ORDER BY id")).toEqual([
      { id: "t1", due_at: "2026-03-10" },
      { id: "t2", due_at: "2026-03-10T18:30:00.000Z" },
      { id: "t3", due_at: "2026-03-10T16:30:00.000Z" },
    ]);
  });

  it("lets a newer queued change of a synced setting win over the pulled value, and pushes it", async () => {
    const other = await bed.otherDevice();
    await bed.connect();
    await other.upsert("setting_sync", { key: "briefMax", value: "2", updated_at: "2020-01-01T00:00:00Z" }, "key");
    await saveSetting("briefMax", 5);
    await bed.services.sync.runSync();
    expect(await bed.local("SELECT value FROM settings WHERE key = 'briefMax'")).toEqual([{ value: "5" }]);
    expect((await bed.serverRows("setting_sync", "key")).map((r) => [r.key, r.value])).toEqual([["briefMax", "5"]]);
  });

  it("gives up on a server that ignores the range after 1,000 full pages", async () => {
    const { fetchTablePages } = await import("./pull");
    const page = Array.from({ length: 1000 }, (_, i) => ({ id: `t${i}`, synced_at: "2026-03-01T09:00:00.000Z" }));
    let requests = 0;
    const query = {
      select: () => query,
      gte: () => query,
      or: () => query,
      order: () => query,
      limit: async () => {
        requests++;
        return { data: page, error: null, status: 200 };
      },
    };
    const run = { client: () => ({ from: () => query }) as never, superseded: () => false, check: () => {}, lose: () => {}, pageRows: 1000 };
    await expect(fetchTablePages(run, "task", null, "id")).rejects.toThrow("pull task: too many pages — server ignored the range request");
    expect(requests).toBe(1000);
  });
});

describe("what the library sends", () => {
  it("reads, checks, writes and counts in the table API's own words", async () => {
    await saveTask(makeTask("here", "tasks"));
    const since = await bed.mark();
    await bed.connect("merge");
    const sent = await bed.restRequests(since);
    const params = (r: (typeof sent)[number]) => Object.fromEntries(r.params);
    const [count, cases, check, upload] = sent;
    expect([count.method, count.key, params(count), count.prefer]).toEqual(["HEAD", "task", { select: "*" }, "count=exact"]);
    expect([cases.method, cases.key, params(cases)]).toEqual(["GET", "cases", { select: "id,name", deleted_at: "is.null" }]);
    expect([check.method, check.key, params(check)]).toEqual(["GET", "cases", { select: "id,updated_at", id: "in.(tasks)" }]);
    expect([upload.method, upload.key, params(upload).on_conflict, upload.prefer]).toEqual(["POST", "cases", "user_id,id", "resolution=merge-duplicates"]);
    const pullOf = (table: string) => sent.find((r) => r.method === "GET" && r.key === table && r.params.get("select") === "*")!;
    const pull = pullOf("note");
    expect(params(pull)).toEqual({ select: "*", order: "synced_at.asc,id.asc", limit: "1000" });
    expect(params(pullOf("setting_sync")).order).toBe("synced_at.asc,key.asc");

    const token = JSON.parse([...bed.storage.items.values()][0]).access_token;
    expect(sent.every((r) => r.apikey === "sb_publishable_yoxelDesktopClientKey2026abcdef" && r.authorization === `Bearer ${token}`)).toBe(true);

    await saveTask(makeTask("later", "tasks"));
    const before = await bed.mark();
    await bed.services.sync.runSync();
    const push = (await bed.restRequests(before)).filter((r) => r.key === "task" && r.method !== "GET" || r.params.get("select") === "id,updated_at");
    expect(push.map((r) => [r.method, Object.fromEntries(r.params)])).toEqual([
      ["GET", { select: "id,updated_at", id: expect.stringMatching(/^in\.\([0-9a-f-]{36}\)$/) }],
      ["POST", { on_conflict: "user_id,id" }],
    ]);
  });
});

describe("runs", () => {
  it("at launch with data of another account makes no client and no request", async () => {
    await bed.connect();
    bed.services.sync.stopSync();
    bed.services.hosted.dropSyncClient();
    await bed.db.handle.execute("UPDATE settings SET value = 'https://elsewhere::x' WHERE key = 'lastSyncOwnerKey'");
    const since = await bed.mark();
    await bed.services.sync.startSync();
    expect(status()).toMatchObject({ syncStatus: "error", syncError: OWNERSHIP_TEXT });
    expect(bed.services.hosted.syncClient()).toBeNull();
    expect((await bed.standin.requests()).slice(since)).toEqual([]);
  });

  it("at launch waits 2 seconds at most for the first run, which goes on after", async () => {
    await bed.connect();
    await bed.standin.account({ holdRest: 1 });
    let started = false;
    const launch = bed.services.sync.startSync().then(() => (started = true));
    await until(async () => (await bed.standin.held()) === 1, "the held pull");
    expect(started).toBe(false);
    await bed.timers.fire(LAUNCH_WAIT_MS);
    await launch;
    expect(status().syncStatus).toBe("syncing");
    await bed.standin.release();
    await until(() => status().syncStatus === "idle", "the run to end");
  });

  it("a run superseded while an answer is held stops quietly: no watermark, no push, the queue and status left alone", async () => {
    const other = await bed.otherDevice();
    await bed.connect();
    await other.upsert("task", remoteTask("t1"));
    await saveTask(makeTask("queued", "tasks"));
    const before = await readSyncState();
    const since = await bed.mark();
    await bed.standin.account({ holdRest: 1 });
    const run = bed.services.sync.runSync();
    await until(async () => (await bed.standin.held()) === 1, "the held pull");
    bed.services.sync.stopSync();
    await bed.standin.release();
    await run;
    expect(status().syncStatus).toBe("disabled");
    expect(await posts(since)).toEqual([]);
    expect(await bed.local("SELECT id FROM task WHERE id = 't1'")).toEqual([]);
    expect((await readSyncState())?.lastPulledAt).toBe(before?.lastPulledAt);
    expect(await outbox()).toHaveLength(1);
  });

  it("a run asked for during another follows it", async () => {
    await bed.connect();
    await bed.standin.account({ holdRest: 1 });
    const first = bed.services.sync.runSync();
    await until(async () => (await bed.standin.held()) === 1, "the held pull");
    await bed.services.sync.runSync();
    expect(bed.timers.count(POKE_DELAY_MS)).toBe(0);
    await bed.standin.release();
    await first;
    expect(bed.timers.count(POKE_DELAY_MS)).toBe(1);
  });

  it.each([
    ["asked for before a stop is forgotten with it", false],
    ["asked for after a stop and a resume still follows the superseded run", true],
  ])("a run %s", async (_, resumed) => {
    const userId = await bed.connect();
    await bed.standin.account({ holdRest: 1 });
    const first = bed.services.sync.runSync();
    await until(async () => (await bed.standin.held()) === 1, "the held pull");
    if (!resumed) await bed.services.sync.runSync();
    bed.services.sync.stopSync();
    if (resumed) {
      bed.services.sync.resumeSync(ownerKeyFor(bed.standin.origin, userId));
      await bed.services.sync.runSync();
    }
    await bed.standin.release();
    await first;
    expect(bed.timers.count(POKE_DELAY_MS)).toBe(resumed ? 1 : 0);
  });

  it("going offline mid-run leaves 'offline' with the queue kept; back online the next run pushes it", async () => {
    await bed.connect();
    await saveTask(makeTask("written offline", "tasks"));
    await bed.standin.account({ down: true });
    bed.online = false;
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      let done = false;
      const run = bed.services.sync.runSync().then(() => (done = true));
      // The library retries a failed read three times, 1, 2 and 4 s apart.
      while (!done) {
        await vi.advanceTimersByTimeAsync(1000);
        await pause(5);
      }
      await run;
    } finally {
      vi.useRealTimers();
    }
    expect(status().syncStatus).toBe("offline");
    expect(status().syncError).toBe(CANT_REACH_SERVER);
    expect(await outbox()).toHaveLength(1);

    await bed.standin.account({ down: false });
    bed.online = true;
    await bed.services.sync.runSync();
    expect(status().syncStatus).toBe("idle");
    expect((await bed.serverRows("task")).map((r) => r.title)).toEqual(["written offline"]);
    expect(await outbox()).toEqual([]);
  });

  it("says the server had a problem for a 5xx, and that it cannot be reached when no answer came (WebKit's \"Load failed\")", async () => {
    await bed.connect();
    await bed.standin.failRest({ status: 502, body: "<html><body><h1>502 Bad Gateway</h1></body></html>" });
    await bed.services.sync.runSync();
    expect(status()).toMatchObject({ syncStatus: "error", syncError: SERVER_PROBLEM });

    // A write that gets no answer (a read would first be tried again three times, seconds apart).
    await saveTask(makeTask("queued", "tasks"));
    const writesFail: typeof fetch = (input, init) =>
      init?.method === "POST" ? Promise.reject(new TypeError("Load failed")) : bed.standin.fetch(input, init);
    bed.fetch = writesFail;
    await bed.services.hosted.createSyncClient(bed.standin.origin);
    await bed.services.sync.runSync();
    expect(status()).toMatchObject({ syncStatus: "error", syncError: CANT_REACH_SERVER });
    expect(await outbox()).toHaveLength(1);
  });

  it("ends signed out, saying so, when the sign-in's renewal is refused, instead of asking the server without a sign-in", async () => {
    await bed.connect();
    await saveTask(makeTask("written before", "tasks"));
    const [owner] = await bed.local("SELECT value FROM settings WHERE key = 'lastSyncOwnerKey'");
    bed.expireSignIn(); // only a renewal could sign requests now
    await bed.standin.failAuth("refresh", { status: 400, error_code: "refresh_token_not_found", msg: "Invalid Refresh Token: Refresh Token Not Found" });
    const since = await bed.mark();
    await bed.services.sync.runSync();

    expect(status()).toMatchObject({ syncStatus: "disabled", syncError: SESSION_LOST });
    expect(await bed.restRequests(since)).toEqual([]);
    expect(bed.services.hosted.syncClient()).toBeNull();
    expect(await bed.local("SELECT * FROM sync_state")).toEqual([]);
    // The data stays bound to the account and queued: signing in again is a reconnect that sends it.
    expect(await bed.local("SELECT value FROM settings WHERE key = 'lastSyncOwnerKey'")).toEqual([owner]);
    expect((await outbox()).map((r) => JSON.parse(String(r.payload)).title)).toEqual(["written before"]);
  });

  it("writes the run's start as the last complete run only when the run completes", async () => {
    await bed.connect();
    const [before] = await bed.local("SELECT value FROM settings WHERE key = 'syncedThrough'");
    expect(before.value).toMatch(/^\d{4}-\d\d-\d\dT/);
    await bed.standin.sql("REVOKE SELECT ON note FROM authenticated");
    await pause(2);
    await bed.services.sync.runSync();
    expect(status()).toMatchObject({ syncStatus: "error", syncError: "pull note: permission denied for table note" });
    expect(await bed.local("SELECT value FROM settings WHERE key = 'syncedThrough'")).toEqual([before]);
  });
});

