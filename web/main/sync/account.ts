// Connecting this device to an account of the hosted service and disconnecting it: the set-up,
// what follows a sign-in (merge, start fresh, upload, keep local, switch account) and sign-out.
// Choices that delete local data first ask the back end for a labelled copy of the database and
// stop when there is none.
import { callProgram, COMMANDS } from "../services/program";
import { nowIso, enqueueOutbox, adoptOwnerlessOutbox } from "../data/outbox";
import { DEFAULT_CASE_ID } from "../data/records";
import type { Row } from "../data/mappers";
import { wipeLocalDataForFreshStart, wipeLocalDataForOwnerSwitch } from "../data/repositories/localData";
import { countLocalTasks, localRecords, localSyncedSettings, mergeCasesByName as mergeLocalCasesByName } from "../data/repositories/syncRows";
import {
  clearSyncState,
  readLastOwnerKey,
  readSyncedThrough,
  readSyncState,
  writeLastOwnerKey,
  writeSyncState,
} from "../data/repositories/syncState";
import { ownerKeyFor } from "../data/syncCompare";
import { BUILT_IN_PUBLISHABLE_KEY, hostedProjectUrl } from "../services/addresses";
import type { Telemetry } from "../telemetry/telemetry";
import { signOut } from "./authCalls";
import type { SyncEngine } from "./engine";
import type { HostedUser } from "./hostedClient";
import { reloadLists } from "./lists";
import { checkProjectSettings, type ProjectCheck } from "./projectSettings";
import { canonicalTime, serverUpdateTimes } from "./push";
import { SESSION_LOST, tableFailure } from "./serviceErrors";
import { requireClient } from "./syncRun";
import { RECORD_TABLES, SETTINGS_TABLE } from "./syncTables";

export type ConnectMode = "merge" | "fresh" | "local-upload" | "skip-upload" | "reconnect" | null;
export type OwnerSwitchChoice = "keep-local" | "discard-local";

/** Rows sent in one upload request at most. */
export const UPLOAD_ROWS = 500;

export const TEXTS = {
  noSession: "Sign-in did not produce a session.",
  projectMissing: "Sync project URL missing.",
  stateMissing: "Sync state missing — connect first.",
  projectMissingConnect: "Sync project URL missing - connect first.",
  otherOwner: "A different account owns this local data. Resolve the account switch first.",
  chooseUpload: "Choose whether to upload existing local tasks or keep them local only.",
  sessionLostCollision: SESSION_LOST,
  sessionLost: "Session lost - sign in again.",
  noBackup: "No backup could be made (the database file was not found), so nothing was deleted.",
} as const;

/** Asks the back end for a labelled copy of the database; raises when it fails or makes none. */
async function backUp(label: string): Promise<void> {
  const path = await callProgram(COMMANDS.backupDatabaseLabeled, { label });
  if (!path) throw new Error(TEXTS.noBackup);
}

/**
 * "Set up sync": checks the built-in project, makes the client for it and saves it as the sync
 * state without an account. Answers the host to show, or the reason the project cannot be used.
 */
export async function configureSyncProject(sync: SyncEngine): Promise<ProjectCheck> {
  const address = hostedProjectUrl().replace(/\/+$/, "");
  const key = BUILT_IN_PUBLISHABLE_KEY;
  const check = checkProjectSettings(address, key);
  if (!check.ok) return check;
  sync.stopSync();
  await sync.hosted.createSyncClient(address, key);
  const state = await readSyncState();
  await writeSyncState({
    lastPulledAt: state?.lastPulledAt ?? null,
    projectUrl: address,
    publishableKey: key,
    userId: null,
    userEmail: null,
    ownerKey: null,
  });
  return check;
}

/** "mismatch" when this device's data belongs to another account than `userId` of `address`. */
export async function checkOwner(address: string, userId: string): Promise<"ok" | "mismatch"> {
  const last = await readLastOwnerKey();
  return last && last !== ownerKeyFor(address, userId) ? "mismatch" : "ok";
}

/** The account's task rows (an exact count, no rows fetched) and this device's, deleted ones included. */
export async function countTasksBothSides(sync: SyncEngine): Promise<{ serverTasks: number; localTasks: number }> {
  const { count, error, status } = await requireClient(sync.hosted).from("task").select("*", { count: "exact", head: true });
  if (error) throw tableFailure("server count", { error, status });
  return { serverTasks: count ?? 0, localTasks: await countLocalTasks() };
}

export type AfterSignIn =
  | { view: "on" }
  | { view: "owner-switch" }
  | { view: "collision"; serverTasks: number; localTasks: number }
  | { view: "local-choice"; serverTasks: number; localTasks: number };

/** What follows a successful sign-in: a question for the user, or the connection itself. */
export async function continueAfterSignIn(sync: SyncEngine, telemetry: Telemetry, typedEmail: string): Promise<AfterSignIn> {
  const user = await sync.hosted.currentUser();
  if (!user) throw new Error(TEXTS.noSession);
  const state = await readSyncState();
  if (!state?.projectUrl) throw new Error(TEXTS.projectMissing);
  if ((await checkOwner(state.projectUrl, user.id)) === "mismatch") return { view: "owner-switch" };
  if (await readLastOwnerKey()) {
    await connectAccount(sync, telemetry, user.id, user.email ?? typedEmail, "reconnect");
    return { view: "on" };
  }
  const counts = await countTasksBothSides(sync);
  if (counts.serverTasks > 0 && counts.localTasks > 0) return { view: "collision", ...counts };
  if (counts.localTasks > 0) return { view: "local-choice", ...counts };
  await connectAccount(sync, telemetry, user.id, user.email ?? typedEmail, null);
  return { view: "on" };
}

/**
 * Binds this device's data to the account and starts sync for it, after the mode's work: "fresh"
 * backs up and then deletes the local synced data; "merge" and "local-upload" fold same-named
 * cases into the account's and upload what the account lacks or holds older.
 */
export async function connectAccount(sync: SyncEngine, telemetry: Telemetry, userId: string, email: string, mode: ConnectMode): Promise<void> {
  const state = await readSyncState();
  if (!state) throw new Error(TEXTS.stateMissing);
  if (!state.projectUrl) throw new Error(TEXTS.projectMissingConnect);
  const ownerKey = ownerKeyFor(state.projectUrl, userId);
  const last = await readLastOwnerKey();
  if (last && last !== ownerKey) throw new Error(TEXTS.otherOwner);
  if (mode === null && (await countLocalTasks()) > 0) throw new Error(TEXTS.chooseUpload);

  if (mode === "fresh") {
    sync.stopSync();
    await backUp("pre-sync-fresh");
    await wipeLocalDataForFreshStart();
  } else if (mode === "merge" || mode === "local-upload") {
    await adoptOwnerlessOutbox(ownerKey);
    await mergeCasesByName(sync);
    await uploadAllLocal(sync);
  }

  await writeSyncState({ ...state, userId, userEmail: email, ownerKey, lastPulledAt: null });
  await writeLastOwnerKey(ownerKey);
  sync.resumeSync(ownerKey);
  if (mode === "reconnect" && last === ownerKey) await requeueSinceSynced();
  await sync.runSync();
  await reloadLists();
  await telemetry.track("sync_enabled");
}

/** Folds live local cases into the account's live cases of the same name (trimmed, any case), the default case aside. */
export async function mergeCasesByName(sync: SyncEngine): Promise<void> {
  const { data, error, status } = await requireClient(sync.hosted).from("cases").select("id,name").is("deleted_at", null);
  if (error) throw tableFailure("server cases", { error, status });
  const accountCases = new Map<string, string>();
  for (const row of (data ?? []) as Row[]) {
    if (row.id === DEFAULT_CASE_ID || typeof row.name !== "string") continue;
    accountCases.set(row.name.trim().toLowerCase(), String(row.id));
  }
  await mergeLocalCasesByName(accountCases, nowIso());
}

const UPLOAD_LABELS: Record<string, string> = { case: "cases", task: "tasks", note: "notes", event: "events" };
const UPLOAD_ORDER = ["case", "task", "note", "event"] as const;

/**
 * Uploads this device's records (deleted ones and the default case included; only its own
 * events), 500 rows a request, then the synced settings. A record goes up only when the account
 * lacks it or holds an older version, and a setting only when the account has none: an upload
 * never replaces the account's newer data.
 */
export async function uploadAllLocal(sync: SyncEngine): Promise<void> {
  const client = requireClient(sync.hosted);
  const local = await localRecords();
  const byEntity = { case: local.cases, task: local.tasks, note: local.notes, event: local.events };
  for (const entity of UPLOAD_ORDER) {
    const table = RECORD_TABLES.find((t) => t.entity === entity)!;
    const label = UPLOAD_LABELS[entity];
    const rows = (byEntity[entity] as unknown[]).map((record) => table.toRemote(record));
    const server = await serverUpdateTimes(client, table.remote, table.key, rows.map((r) => String(r.id)), `upload ${label}`);
    const wanted = rows.filter((row) => {
      const theirs = server.get(String(row.id));
      if (theirs === undefined || theirs === null) return true; // the account lacks it (or its time is unreadable)
      const mine = canonicalTime(row.updated_at);
      return mine !== null && theirs < mine;
    });
    for (let at = 0; at < wanted.length; at += UPLOAD_ROWS) {
      const { error, status } = await client.from(table.remote).upsert(wanted.slice(at, at + UPLOAD_ROWS), { onConflict: "user_id,id" });
      if (error) throw tableFailure(`upload ${label}`, { error, status });
    }
  }
  const now = nowIso();
  for (const { key, value } of await localSyncedSettings()) {
    const found = await client.from(SETTINGS_TABLE.remote).select("key").eq("key", key);
    if (found.error) throw tableFailure(`upload setting ${key}`, found);
    if ((found.data ?? []).length > 0) continue;
    const { error, status } = await client.from(SETTINGS_TABLE.remote).upsert({ key, value, updated_at: now }, { onConflict: "user_id,key" });
    if (error) throw tableFailure(`upload setting ${key}`, { error, status });
  }
}

/**
 * After signing in again with the account this device belongs to: queues every record changed
 * after the last complete run, and each synced setting as of that run (so a newer account value wins).
 */
export async function requeueSinceSynced(): Promise<void> {
  const since = await readSyncedThrough();
  if (!since) return;
  const changed = await localRecords(since);
  for (const task of changed.tasks) await enqueueOutbox("task", task.id, "upsert", task);
  for (const record of changed.cases) await enqueueOutbox("case", record.id, "upsert", record);
  for (const note of changed.notes) await enqueueOutbox("note", note.id, "upsert", note);
  for (const event of changed.events) await enqueueOutbox("event", event.id, "upsert", event);
  for (const { key, value } of await localSyncedSettings()) {
    await enqueueOutbox("setting", key, "upsert", { key, value, updatedAt: since });
  }
}

/**
 * The owner-switch choice. "keep-local" signs out. "discard-local" stops sync, backs up, and
 * deletes this device's data (History and feeds too) and hands it to the new account.
 */
export async function resolveOwnerSwitch(sync: SyncEngine, choice: OwnerSwitchChoice, address: string, userId: string): Promise<void> {
  if (choice === "keep-local") {
    await signOut(sync.hosted);
    return;
  }
  sync.stopSync();
  await backUp("pre-account-switch");
  await wipeLocalDataForOwnerSwitch(ownerKeyFor(address, userId));
  await reloadLists();
}

/** The signed-in user, or `lost` raised. */
async function userOrLost(sync: SyncEngine, lost: string): Promise<HostedUser> {
  const user = await sync.hosted.currentUser();
  if (!user) throw new Error(lost);
  return user;
}

/** A choice of the merge or upload question: connects with it. */
export async function connectWithChoice(sync: SyncEngine, telemetry: Telemetry, mode: ConnectMode, typedEmail: string, lost: string): Promise<void> {
  const user = await userOrLost(sync, lost);
  await connectAccount(sync, telemetry, user.id, user.email ?? typedEmail, mode);
}

/** A choice of the owner-switch question. */
export async function answerOwnerSwitch(sync: SyncEngine, telemetry: Telemetry, choice: OwnerSwitchChoice, typedEmail: string): Promise<void> {
  const user = await sync.hosted.currentUser();
  const state = await readSyncState();
  if (!user || !state?.projectUrl) throw new Error(TEXTS.sessionLost);
  if (choice === "keep-local") {
    sync.stopSync();
    await resolveOwnerSwitch(sync, "keep-local", state.projectUrl, user.id);
    sync.hosted.dropSyncClient();
    await clearSyncState();
    return;
  }
  await resolveOwnerSwitch(sync, "discard-local", state.projectUrl, user.id);
  await connectAccount(sync, telemetry, user.id, user.email ?? typedEmail, null);
}

/** "Sign out & turn off": sync stops and the account is forgotten; the local data and its binding stay. */
export async function signOutAndTurnOff(sync: SyncEngine): Promise<void> {
  sync.stopSync();
  try {
    await signOut(sync.hosted);
  } catch {
    // Signed out here regardless (the stored sign-in is gone); the server may keep its session.
  }
  sync.hosted.dropSyncClient();
  await clearSyncState();
}
