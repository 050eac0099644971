// The sync engine: keeps this device's synced records and the signed-in account's in step. Runs
// happen one at a time on the page's event loop: on a 5-minute timer, 1 second after the last
// local change, on "Sync now" and after connecting. Each run checks the sign-in, pulls (each table
// from its own watermark, page after page by key: pull.ts says why no row is skipped), then pushes
// the queue.
// `sync_generation` ties a run to the start, resume or stop it began under: once a newer one
// happened, the run stops at its next step without touching anything. One `SyncEngine` per page,
// among its services, on the page's hosted client.
import { database, db } from "../data/db";
import { readOutbox } from "../data/outbox";
import type { OutboxItem } from "../data/records";
import { clearSyncState, readLastOwnerKey, readSyncState, writeSyncedThrough } from "../data/repositories/syncState";
import { useStore, type SyncInfo } from "../data/store";
import { latestPerEntity } from "../data/syncCompare";
import { realTimers, type Timers } from "../ai/http";
import { remoteIsoTime } from "../data/codecs";
import type { HostedClient } from "./hostedClient";
import { PAGE_ROWS, pullChanges } from "./pull";
import { pushOutbox } from "./push";
import { SESSION_LOST } from "./serviceErrors";
import { errorText, requireClient, SyncSuperseded, type SyncRun } from "./syncRun";

export const OWNERSHIP_TEXT = "Sync account ownership is missing or changed. Sign in again to recover.";
export const SYNC_INTERVAL_MS = 300_000;
export const POKE_DELAY_MS = 1_000;
export const LAUNCH_WAIT_MS = 2_000;

export interface SyncEnvironment {
  timers: Timers;
  /** Rows asked for in one pull request (tests make pages small). */
  pageRows: number;
  /** Whether the system reports a network (a failed run is "offline" without one). */
  isOnline(): boolean;
  now(): number;
}

const pageEnvironment = (): SyncEnvironment => ({
  timers: realTimers,
  pageRows: PAGE_ROWS,
  isOnline: () => typeof navigator === "undefined" || navigator.onLine !== false,
  now: () => Date.now(),
});

async function verifyOwner(): Promise<string> {
  const state = await readSyncState();
  const lastOwner = await readLastOwnerKey();
  if (!state?.userId || !state.ownerKey || state.ownerKey !== lastOwner) throw new Error(OWNERSHIP_TEXT);
  return state.ownerKey;
}

const setStatus = (sync: Partial<SyncInfo>) => useStore.getState().setSync(sync);

/** For each setting among the queued rows, the updatedAt of its latest queued change (null: none). */
function queuedSettingTimes(rows: readonly OutboxItem[]): Map<string, string | null> {
  const times = new Map<string, string | null>();
  for (const item of latestPerEntity(rows)) {
    if (item.entity !== "setting") continue;
    let time: string | null = null;
    try {
      time = remoteIsoTime((JSON.parse(item.payload) as { updatedAt?: unknown })?.updatedAt) ?? null;
    } catch {
      time = null;
    }
    times.set(item.entityId, time);
  }
  return times;
}

export interface SyncEngine {
  /** The page's hosted client the engine syncs through. */
  readonly hosted: HostedClient;
  /**
   * Starts sync at launch for the account in the sync state: makes the client, queues local
   * changes from now on, starts the periodic runs and waits for the first run at most 2 seconds.
   * Without an account the status is "disabled"; when the account no longer owns this device's
   * data it is "error" and nothing is asked of the server. Sync failures end in the status.
   */
  startSync(): Promise<void>;
  /** Takes sync up for `ownerKey` once the account flows connected it (the client exists). */
  resumeSync(ownerKey: string): void;
  /** Stops sync: nothing is queued or run any more, a run under way stops at its next step. */
  stopSync(): void;
  /** Asks for a run 1 second from now; a burst of changes makes one run, 1 second after the last. */
  pokeSync(): void;
  /**
   * One run: pull, then push the queue, then note the run's start as the last complete run. Returns
   * when the run is over, or at once when there is no client or a run is under way (that run is then
   * followed by another). Never raises: the outcome is the status.
   */
  runSync(): Promise<void>;
}

declare module "../services/pageServices" {
  interface PageServices {
    sync: SyncEngine;
  }
}

/** The page's engine on `hosted`; `environment` replaces the page's timers, network state and clock (tests). */
export function createSyncEngine(hosted: HostedClient, environment: Partial<SyncEnvironment> = {}): SyncEngine {
  const env: SyncEnvironment = { ...pageEnvironment(), ...environment };
  let generation = 0;
  let running = false;
  let runAgain = false;
  let pokeTimer: unknown = null;
  let periodicTimer: unknown = null;

  function startPeriodicRuns(): void {
    if (periodicTimer !== null) return;
    const tick = () => {
      periodicTimer = env.timers.setTimeout(tick, SYNC_INTERVAL_MS);
      return runSync();
    };
    periodicTimer = env.timers.setTimeout(tick, SYNC_INTERVAL_MS);
  }

  function captureFor(ownerKey: string): void {
    database().outbox.set({ ownerKey, onChange: pokeSync });
  }

  async function startSync(): Promise<void> {
    generation++;
    const state = await readSyncState();
    if (!state || !state.projectUrl || !state.publishableKey || !state.userId) {
      setStatus({ syncStatus: "disabled" });
      return;
    }
    const lastOwner = await readLastOwnerKey();
    if (!state.ownerKey || state.ownerKey !== lastOwner) {
      setStatus({ syncStatus: "error", syncError: OWNERSHIP_TEXT });
      return;
    }
    await hosted.createSyncClient(state.projectUrl, state.publishableKey);
    captureFor(state.ownerKey);
    startPeriodicRuns();
    const first = runSync();
    await new Promise<void>((done) => {
      const timer = env.timers.setTimeout(done, LAUNCH_WAIT_MS);
      void first.finally(() => {
        env.timers.clearTimeout(timer);
        done();
      });
    });
  }

  function resumeSync(ownerKey: string): void {
    generation++;
    captureFor(ownerKey);
    startPeriodicRuns();
  }

  function stopSync(): void {
    generation++;
    // Before the database is open there is no capture to turn off.
    db?.outbox.set(null);
    runAgain = false;
    if (pokeTimer !== null) env.timers.clearTimeout(pokeTimer);
    if (periodicTimer !== null) env.timers.clearTimeout(periodicTimer);
    pokeTimer = null;
    periodicTimer = null;
    setStatus({ syncStatus: "disabled", syncError: null });
  }

  /**
   * The account's sign-in is gone for good: sync ends as after "Sign out & turn off" (the device's
   * data and its binding to the account stay, so signing in again is a reconnect that queues what
   * changed since the last complete run), and the status says why.
   */
  async function endSignedOut(): Promise<void> {
    stopSync();
    await hosted.forgetStoredSignIn();
    hosted.dropSyncClient();
    await clearSyncState();
    setStatus({ syncStatus: "disabled", syncError: SESSION_LOST });
  }

  function pokeSync(): void {
    if (pokeTimer !== null) env.timers.clearTimeout(pokeTimer);
    pokeTimer = env.timers.setTimeout(() => {
      pokeTimer = null;
      return runSync();
    }, POKE_DELAY_MS);
  }

  async function runSync(): Promise<void> {
    const mine = generation;
    if (!hosted.syncClient()) return;
    if (running) {
      runAgain = true;
      return;
    }
    running = true;
    runAgain = false;
    const startedAt = new Date(env.now()).toISOString();
    let lost = 0;
    const run: SyncRun = {
      client: () => requireClient(hosted),
      superseded: () => generation !== mine,
      check: () => {
        if (generation !== mine) throw new SyncSuperseded();
      },
      lose: () => {
        lost++;
      },
      pageRows: env.pageRows,
    };
    setStatus({ syncStatus: "syncing" });
    try {
      const owner = await verifyOwner();
      run.check();
      const signIn = await hosted.signInState();
      run.check();
      if (signIn === "signed-out") {
        await endSignedOut();
        return;
      }
      if (signIn !== "signed-in") throw new Error(signIn.failure);
      const rows = await readOutbox(owner);
      run.check();
      await pullChanges(run, queuedSettingTimes(rows));
      run.check();
      await pushOutbox(run, owner, rows);
      run.check();
      await writeSyncedThrough(startedAt);
      run.check();
      setStatus({ syncStatus: "idle", lastSyncAt: new Date(env.now()).toISOString(), syncError: null, lostChanges: lost });
    } catch (error) {
      if (!run.superseded() && !(error instanceof SyncSuperseded)) {
        setStatus({ syncStatus: env.isOnline() ? "error" : "offline", syncError: errorText(error) });
      }
    } finally {
      running = false;
      // A stop clears the flag, so a flag still set was asked for by someone after this run began,
      // superseded or not: their run must not be lost.
      if (runAgain) {
        runAgain = false;
        pokeSync();
      }
    }
  }

  return { hosted, startSync, resumeSync, stopSync, pokeSync, runSync };
}
