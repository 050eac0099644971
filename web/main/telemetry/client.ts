// The telemetry client: events go into the queue table at once and leave in batches, 10 s after
// the first event of a burst. Best effort throughout: no failure reaches the caller.
import type { TelemetryRecord } from "../data/records";
import { buildTelemetryBatch } from "./batch";
import { QUEUE_CAP, REQUEST_TIMEOUT_MS, SEND_DELAY_MS } from "./constants";
import type { TelemetryStorage } from "./storage";

export interface TelemetryConfig {
  /** Full address of the events endpoint; empty disables sending (events are still queued). */
  endpoint: string;
  platform: string;
  appVersion: string;
  storage: TelemetryStorage;
  /** Whether a signed-in account is connected; a failure counts as not signed in. */
  isSignedIn: () => Promise<boolean> | boolean;
  /** Whether the web view considers itself online. */
  isOnline?: () => boolean;
}

export interface TelemetryDeps {
  fetch?: typeof fetch;
  uuid?: () => string;
  now?: () => Date;
  setTimeout?: (fn: () => void, ms: number) => unknown;
  clearTimeout?: (handle: unknown) => void;
}

export interface TelemetryClient {
  /** Makes the installation id (first_open when it is new) and records app_open. */
  init(): Promise<void>;
  /** Queues one event and schedules a send. */
  track(name: string, props?: Record<string, unknown>): Promise<void>;
  /** Sends one batch of the oldest rows now (when online, not sending already, with an endpoint). */
  flush(): Promise<void>;
  /** Stops recording and cancels a pending send. */
  dispose(): void;
}

export function createTelemetryClient(config: TelemetryConfig, deps: TelemetryDeps = {}): TelemetryClient {
  const doFetch = deps.fetch ?? ((input, init) => fetch(input, init));
  const uuid = deps.uuid ?? (() => crypto.randomUUID());
  const now = deps.now ?? (() => new Date());
  const setTimer = deps.setTimeout ?? ((fn, ms) => setTimeout(fn, ms));
  const clearTimer = deps.clearTimeout ?? ((h) => clearTimeout(h as ReturnType<typeof setTimeout>));
  const isOnline = config.isOnline ?? (() => typeof navigator === "undefined" || navigator.onLine !== false);

  let installId: string | null = null;
  let disposed = false;
  let pending: unknown = null;
  let sending = false;

  /** The cached id, else the stored one, else a new one (stored; `fresh` tells). */
  async function ensureInstallId(): Promise<{ id: string; fresh: boolean }> {
    if (installId) return { id: installId, fresh: false };
    const stored = await config.storage.getInstallId();
    if (stored) {
      installId = stored;
      return { id: stored, fresh: false };
    }
    const made = uuid();
    await config.storage.setInstallId(made);
    installId = made;
    return { id: made, fresh: true };
  }

  function schedule(): void {
    if (pending !== null || disposed) return;
    // The callback hands back the send's promise, so a test's own timer can wait for it.
    pending = setTimer(() => {
      pending = null;
      return flush();
    }, SEND_DELAY_MS);
  }

  async function signedIn(): Promise<boolean> {
    try {
      return (await config.isSignedIn()) === true;
    } catch {
      return false;
    }
  }

  async function track(name: string, props: Record<string, unknown> = {}): Promise<void> {
    if (disposed) return;
    try {
      await ensureInstallId();
      const signed = await signedIn();
      const at = now();
      const record: TelemetryRecord = {
        id: uuid(),
        name,
        props,
        localHour: at.getHours(),
        signedIn: signed,
        queuedAt: at.toISOString(),
      };
      await config.storage.enqueue(record);
      await config.storage.trimTo(QUEUE_CAP);
      schedule();
    } catch {
      // Telemetry never fails the action that reported it.
    }
  }

  async function flush(): Promise<void> {
    if (disposed || sending || !config.endpoint || !isOnline()) return;
    sending = true;
    try {
      const { id } = await ensureInstallId();
      const rows = await config.storage.readOldest();
      if (rows.length === 0) return;
      const { body, ids } = buildTelemetryBatch(id, config.platform, config.appVersion, rows);
      const abort = new AbortController();
      const timer = setTimer(() => abort.abort(), REQUEST_TIMEOUT_MS);
      let ok = false;
      try {
        const response = await doFetch(config.endpoint, {
          method: "POST",
          headers: { "content-type": "application/json" },
          body: JSON.stringify(body),
          keepalive: true,
          signal: abort.signal,
        });
        ok = response.ok;
      } finally {
        clearTimer(timer);
      }
      if (!ok) return;
      await config.storage.deleteByIds(ids);
      if (rows.length > ids.length) schedule();
    } catch {
      // Network, time-out and storage failures keep the rows for a later send.
    } finally {
      sending = false;
    }
  }

  return {
    async init() {
      try {
        const { fresh } = await ensureInstallId();
        if (fresh) await track("first_open");
        await track("app_open");
      } catch {
        // Best effort, as every other telemetry path.
      }
    },
    track,
    flush,
    dispose() {
      disposed = true;
      if (pending !== null) clearTimer(pending);
      pending = null;
    },
  };
}
