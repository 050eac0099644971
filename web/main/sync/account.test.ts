// @vitest-environment jsdom
// Connecting a device to an account and disconnecting it, against the service stand-in (tables in
// PostgreSQL) and the program's SQL service; the pure checks as tables.
import { afterEach, describe, expect, it, vi } from "vitest";
import { makeTask } from "../tasks/makeTask";
import { createCase, setCasePrivate } from "../data/repositories/cases";
import { saveTask, saveTasks, softDeleteTask } from "../data/repositories/tasks";
import { saveSetting } from "../data/settings";
import { readSyncState } from "../data/repositories/syncState";
import { ownerKeyFor } from "../data/syncCompare";
import { useStore } from "../data/store";
import { EMAIL, PASSWORD, remoteTask, syncTestBed } from "../../test/syncTestBed";
import { answerOwnerSwitch, connectWithChoice, signOutAndTurnOff, TEXTS, uploadAllLocal } from "./account";
import { friendlyAuthError } from "./authErrors";
import { CANT_REACH_SERVER, SERVER_PROBLEM } from "./serviceErrors";
import { checkProjectSettings } from "./projectSettings";

const bed = syncTestBed();

const localTitles = async () => (await bed.local("SELECT title FROM task ORDER BY title")).map((r) => r.title);
const serverTitles = async () => (await bed.serverRows("task", "title")).map((r) => r.title);
const events = async () => (await bed.local("SELECT name FROM telemetry_outbox ORDER BY queued_at, rowid")).map((r) => r.name).filter((n) => n !== "first_open" && n !== "app_open");

afterEach(() => {
  vi.restoreAllMocks();
});

describe("after signing in", () => {
  it.each([
    ["an empty device and an empty account connect without a question", [], 0, "on"],
    ["local tasks only ask whether to upload them", ["mine"], 0, "local-choice"],
    ["deleted local tasks count as local tasks", ["deleted"], 0, "local-choice"],
    ["tasks on both sides ask whether to merge", ["mine", "also mine"], 3, "collision"],
  ] as const)("%s", async (_, local, remote, view) => {
    for (const title of local) {
      const task = makeTask(title, "tasks");
      await saveTask(task);
      if (title === "deleted") await softDeleteTask(task.id);
    }
    const other = await bed.otherDevice();
    for (let i = 0; i < remote; i++) await other.upsert("task", remoteTask(`r${i}`));
    const next = await bed.signIn();
    expect(next).toEqual(view === "on" ? { view } : { view, localTasks: local.length, serverTasks: remote });
    expect(Boolean((await readSyncState())?.ownerKey)).toBe(view === "on");
    if (view === "on") expect(await events()).toEqual(["sync_enabled"]);
  });

  it("connects an empty device and pulls the account", async () => {
    const other = await bed.otherDevice();
    await other.upsert("task", remoteTask("r1", { title: "from the account" }));
    const userId = await bed.connect();
    const state = await readSyncState();
    expect(state).toMatchObject({ userId, userEmail: EMAIL, ownerKey: ownerKeyFor(bed.standin.origin, userId) });
    expect(await bed.local("SELECT value FROM settings WHERE key = 'lastSyncOwnerKey'")).toEqual([{ value: state?.ownerKey }]);
    expect(useStore.getState().tasks.map((t) => t.title)).toEqual(["from the account"]);
    expect(useStore.getState().sync.syncStatus).toBe("idle");
  });
});

describe("the choices", () => {
  it("uploads local tasks when asked, and keeps them here only when asked", async () => {
    await saveTask(makeTask("mine", "tasks"));
    await bed.connect("local-upload");
    expect(await serverTitles()).toEqual(["mine"]);
  });

  it("keeps local tasks off the account with 'Keep local only' until they change", async () => {
    const task = makeTask("mine", "tasks");
    await saveTask(task);
    await bed.connect("skip-upload");
    expect(await serverTitles()).toEqual([]);
    await saveTask({ ...task, title: "mine, changed", updatedAt: new Date().toISOString() });
    await bed.services.sync.runSync();
    expect(await serverTitles()).toEqual(["mine, changed"]);
  });

  it("merges a local case into the account's case of the same name, its tasks arriving private when it was private", async () => {
    const other = await bed.otherDevice();
    await other.upsert("cases", { id: "server-home", name: "home", position: 1, updated_at: "2026-03-01T09:00:00Z" });
    await other.upsert("task", remoteTask("r1", { case_id: "server-home" }));
    const home = await createCase("Home ");
    await setCasePrivate(home.id, true);
    const work = await createCase("Work");
    await saveTasks([makeTask("sweep", home.id), makeTask("report", work.id)]);

    await bed.connect("merge");
    expect(await bed.local("SELECT title, case_id, keep_private FROM task WHERE title IN ('sweep', 'report') ORDER BY title")).toEqual([
      { title: "report", case_id: work.id, keep_private: 0 },
      { title: "sweep", case_id: "server-home", keep_private: 1 },
    ]);
    expect((await bed.local("SELECT deleted_at FROM cases WHERE id = $1", [home.id]))[0].deleted_at).not.toBeNull();
    expect(useStore.getState().cases.map((c) => c.name)).toEqual(["Tasks", "home", "Work"]);
    const sweep = (await bed.serverRows("task", "title")).find((r) => r.title === "sweep");
    expect(sweep).toMatchObject({ case_id: "server-home", keep_private: true });
  });

  it.each([
    ["fails", () => {
      throw "No space left on device (os error 28)";
    }, "No space left on device (os error 28)"],
    ["finds no database file", () => null, TEXTS.noBackup],
  ])("'Start fresh' deletes nothing when the backup %s", async (_, backup, text) => {
    await saveTask(makeTask("precious", "tasks"));
    const other = await bed.otherDevice();
    await other.upsert("task", remoteTask("r1"));
    bed.backup = backup;
    expect((await bed.signIn()).view).toBe("collision");
    await expect(connectWithChoice(bed.services.sync, bed.services.telemetry, "fresh", EMAIL, TEXTS.sessionLostCollision)).rejects.toThrow(text);
    expect(bed.backups).toEqual(["pre-sync-fresh"]);
    expect(await localTitles()).toEqual(["precious"]);
    expect(await readSyncState()).toMatchObject({ ownerKey: null });
  });

  it("'Start fresh' backs up, then replaces this device's tasks with the account's", async () => {
    await saveTask(makeTask("local", "tasks"));
    await createCase("Old case");
    const other = await bed.otherDevice();
    await other.upsert("task", remoteTask("r1", { title: "from the account" }));
    await bed.connect("fresh");
    expect(bed.backups).toEqual(["pre-sync-fresh"]);
    expect(await localTitles()).toEqual(["from the account"]);
    expect(useStore.getState().cases.map((c) => c.name)).toEqual(["Tasks"]);
  });

  it("never lets an upload replace the account's newer rows or its settings", async () => {
    const other = await bed.otherDevice();
    await other.upsert("cases", { id: "tasks", name: "Inbox", position: 0, updated_at: "2030-01-01T00:00:00Z" });
    await other.upsert("task", remoteTask("t1", { title: "newer on the account", updated_at: "2030-01-01T00:00:00Z" }));
    await other.upsert("setting_sync", { key: "briefMax", value: "8", updated_at: "2020-01-01T00:00:00Z" }, "key");
    await saveTasks([makeTask("older here", "tasks", "2026-03-01T09:00:00.000Z", "t1"), makeTask("only here", "tasks")]);
    await saveSetting("briefMax", 4);
    await saveSetting("pendingArchiveDays", 12);
    await bed.signIn();
    const since = await bed.mark();
    await uploadAllLocal(bed.services.sync);

    const upserts = (await bed.restRequests(since)).filter((r) => r.method === "POST");
    expect(upserts).toHaveLength(2);
    expect((upserts[0].body as unknown as Array<{ title: string }>).map((r) => r.title)).toEqual(["only here"]);
    expect((upserts[1].body as { key: string }).key).toBe("pendingArchiveDays");
    expect(await serverTitles()).toEqual(["newer on the account", "only here"]);
    expect((await bed.serverRows("cases")).map((r) => r.name)).toEqual(["Inbox"]);
    expect((await bed.serverRows("setting_sync", "key")).map((r) => [r.key, r.value])).toEqual([["briefMax", "8"], ["pendingArchiveDays", "12"]]);
  });
});

describe("signing out and in again", () => {
  it("with the same account queues what changed since the last complete run, and pulls everything again", async () => {
    const kept = makeTask("synced before", "tasks");
    await saveTask(kept);
    await bed.connect("local-upload");
    await signOutAndTurnOff(bed.services.sync);
    expect(useStore.getState().sync.syncStatus).toBe("disabled");
    expect(bed.services.hosted.syncClient()).toBeNull();
    expect(await readSyncState()).toBeNull();

    await new Promise((done) => setTimeout(done, 5));
    await saveTask({ ...kept, title: "changed while off", updatedAt: new Date().toISOString() });
    const other = await bed.otherDevice();
    await other.upsert("setting_sync", { key: "briefMax", value: "6", updated_at: new Date().toISOString() }, "key");
    await saveSetting("briefMax", 2); // stored before the account's newer value
    expect(await bed.local("SELECT * FROM outbox")).toEqual([]); // nothing is queued while sync is off

    const since = await bed.mark();
    expect((await bed.signIn()).view).toBe("on");
    expect(await serverTitles()).toEqual(["changed while off"]);
    expect(await bed.local("SELECT value FROM settings WHERE key = 'briefMax'")).toEqual([{ value: "6" }]);
    const firstPull = (await bed.restRequests(since)).find((r) => r.method === "GET" && r.key === "task");
    expect(firstPull?.params.has("synced_at")).toBe(false);
  });

  it("with another account asks; keeping local signs out and leaves every row", async () => {
    await saveTask(makeTask("first account's", "tasks"));
    await bed.connect("local-upload");
    await signOutAndTurnOff(bed.services.sync);
    await bed.standin.accountUser("grace@example.test", PASSWORD);
    expect((await bed.signIn("grace@example.test")).view).toBe("owner-switch");

    await answerOwnerSwitch(bed.services.sync, bed.services.telemetry, "keep-local", "grace@example.test");
    expect(await localTitles()).toEqual(["first account's"]);
    expect(bed.backups).toEqual([]);
    expect(await readSyncState()).toBeNull();
    expect(bed.services.hosted.syncClient()).toBeNull();
    expect([...bed.storage.items.keys()].filter((k) => k.startsWith("sb-"))).toEqual([]);
  });

  it("with another account, discarding backs up, empties the device and binds it to the new account", async () => {
    await saveTask(makeTask("first account's", "tasks"));
    await bed.connect("local-upload");
    await signOutAndTurnOff(bed.services.sync);
    const grace = await bed.standin.accountUser("grace@example.test", PASSWORD);
    await bed.signIn("grace@example.test");
    await bed.otherDevice("grace@example.test").then((d) => d.upsert("task", remoteTask("g1", { title: "grace's" })));

    await answerOwnerSwitch(bed.services.sync, bed.services.telemetry, "discard-local", "grace@example.test");
    expect(bed.backups).toEqual(["pre-account-switch"]);
    expect(await localTitles()).toEqual(["grace's"]);
    expect(await bed.local("SELECT value FROM settings WHERE key = 'lastSyncOwnerKey'")).toEqual([
      { value: ownerKeyFor(bed.standin.origin, grace.id) },
    ]);
    expect((await bed.services.hosted.currentUser())?.email).toBe("grace@example.test");
  });

  it("discarding stops before deleting anything when the backup fails", async () => {
    await saveTask(makeTask("first account's", "tasks"));
    await bed.connect("local-upload");
    await signOutAndTurnOff(bed.services.sync);
    await bed.standin.accountUser("grace@example.test", PASSWORD);
    await bed.signIn("grace@example.test");
    bed.backup = () => null;
    await expect(answerOwnerSwitch(bed.services.sync, bed.services.telemetry, "discard-local", "grace@example.test")).rejects.toThrow(TEXTS.noBackup);
    expect(await localTitles()).toEqual(["first account's"]);
  });
});

describe("friendly_auth_error", () => {
  it.each([
    ["Invalid login credentials", "Email or password doesn't match."],
    ["User already registered", "That email already has an account — try signing in."],
    ["A user with this email address has already been registered", "That email already has an account — try signing in."],
    ["Password should be at least 6 characters.", "Password too weak — password should be at least 6 characters."],
    ["Your PASSWORD should be longer", "Password too weak — password should be longer"],
    ["TypeError: Failed to fetch", "Can't reach the server — you're still local-first; try again later."],
    ["fetch failed", "Can't reach the server — you're still local-first; try again later."],
    ["Network request failed", "Can't reach the server — you're still local-first; try again later."],
    ["The request timed out.", "Can't reach the server — you're still local-first; try again later."],
    ["Load failed", "Can't reach the server — you're still local-first; try again later."],
    ["email rate limit exceeded", "Too many attempts — wait a minute and try again."],
    ["Token has expired or is invalid", "Token has expired or is invalid"],
  ])("%s → %s", (message, expected) => {
    const log = vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(friendlyAuthError({ message })).toBe(expected);
    expect(log).toHaveBeenCalledWith("[auth]", message);
  });

  it("comes back from the sign-in service's real failures", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await bed.standin.accountUser(EMAIL, PASSWORD);
    const { configureSyncProject } = await import("./account");
    const { createAccount, signInWithPassword } = await import("./authCalls");
    await configureSyncProject(bed.services.sync);
    await expect(signInWithPassword(bed.services.hosted, EMAIL, "wrong")).rejects.toThrow("Email or password doesn't match.");
    await expect(createAccount(bed.services.hosted, EMAIL, PASSWORD)).rejects.toThrow("That email already has an account — try signing in.");
    await expect(createAccount(bed.services.hosted, "new@example.test", "123")).rejects.toThrow("Password too weak — password should be at least 6 characters.");
    await bed.standin.failAuth("otp", { status: 429, error_code: "over_email_send_rate_limit", msg: "email rate limit exceeded" });
    const { sendCode } = await import("./authCalls");
    await expect(sendCode(bed.services.hosted, EMAIL)).rejects.toThrow("Too many attempts — wait a minute and try again.");
  });

  it("says the server had a problem for a 5xx, and that it cannot be reached when no answer came (WebKit's \"Load failed\")", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {}); // the library logs a failed fetch
    await bed.standin.accountUser(EMAIL, PASSWORD);
    const { configureSyncProject } = await import("./account");
    const { signInWithPassword } = await import("./authCalls");
    await configureSyncProject(bed.services.sync);
    await bed.standin.failAuth("password", { status: 502, msg: "upstream unavailable" });
    await expect(signInWithPassword(bed.services.hosted, EMAIL, PASSWORD)).rejects.toThrow(SERVER_PROBLEM);

    bed.fetch = async () => Promise.reject(new TypeError("Load failed"));
    await configureSyncProject(bed.services.sync);
    await expect(signInWithPassword(bed.services.hosted, EMAIL, PASSWORD)).rejects.toThrow(CANT_REACH_SERVER);
  });
});

describe("check_project_settings", () => {
  const token = (payload: object | string) =>
    `eyJhbGciOiJIUzI1NiJ9.${Buffer.from(typeof payload === "string" ? payload : JSON.stringify(payload)).toString("base64url")}.c2lnbmF0dXJl`;
  it.each([
    ["https://abc.supabase.co", "sb_publishable_" + "a".repeat(31), { ok: true, host: "abc.supabase.co" }],
    ["  https://127.0.0.1:4430/ ", " sb_publishable_x ", { ok: true, host: "127.0.0.1:4430" }],
    ["https://abc.supabase.co", token({ role: "anon" }), { ok: true, host: "abc.supabase.co" }],
    ["abc.supabase.co", "sb_publishable_x", { ok: false, reason: "Enter a valid Supabase project URL." }],
    ["https://user:secret@abc.supabase.co", "sb_publishable_x", { ok: false, reason: "The Supabase project URL must not contain credentials." }],
    ["http://abc.supabase.co", "sb_publishable_x", { ok: false, reason: "Use an HTTPS Supabase project URL." }],
    ["file:///etc/passwd", "sb_publishable_x", { ok: false, reason: "The Supabase project URL must include a host." }],
    ["https://abc.supabase.co", "sb_secret_abc", { ok: false, reason: "Unrecognized Supabase publishable key format." }],
    ["https://abc.supabase.co", "a.b.c.d", { ok: false, reason: "Unrecognized Supabase publishable key format." }],
    ["https://abc.supabase.co", "aaa.a.bbb", { ok: false, reason: "The Supabase key has an unreadable JWT payload." }],
    ["https://abc.supabase.co", token("not json"), { ok: false, reason: "The Supabase key has an unreadable JWT payload." }],
    ["https://abc.supabase.co", token({ role: "service_role" }), { ok: false, reason: "This is a server secret key — never put it in an app." }],
    ["https://abc.supabase.co", token({ role: "authenticated" }), { ok: false, reason: "This key is not an anonymous client key." }],
  ])("%s with %s", (address, key, expected) => {
    expect(checkProjectSettings(address, key)).toEqual(expected);
  });

  it("accepts the build's own project and key", async () => {
    const { readFileSync } = await import("node:fs");
    const cmake = readFileSync(`${process.cwd()}/../CMakeLists.txt`, "utf8");
    const value = (name: string) => new RegExp(`set\\(${name} "([^"]*)"`).exec(cmake)![1];
    const key = value("YX_HOSTED_PUBLISHABLE_KEY");
    expect(key).toMatch(/^sb_publishable_[A-Za-z0-9_-]{31}$/);
    expect(checkProjectSettings(value("YX_HOSTED_PROJECT_URL"), key)).toMatchObject({ ok: true });
  });
});
