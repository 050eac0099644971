// The main page's telemetry: one per page, built by the page's services and started by the
// start-up, and the program's one entry for recording events. Before it started, recording does
// nothing, unless the start-up asked to hold the events until the client starts (it starts after
// the first paint, and the Brief records that it was shown while being drawn).
import { readSyncState } from "../data/repositories/syncState";
import { createTelemetryClient, type TelemetryClient, type TelemetryDeps } from "./client";
import { APP_VERSION, POST_BRIEFING_WINDOW_MS, TELEMETRY_PLATFORM, telemetryEndpoint } from "./constants";
import { startScreenTracking } from "./screens";
import { telemetryStorage } from "./storage";

/** What the page's modules record through; a test hands its own (a fake, or one on a fake client). */
export interface Telemetry {
  /** From now until `start`, events are kept and recorded by the client once it started. */
  holdEventsUntilStart(): void;
  /**
   * Creates the client (on the shared database handle), runs `init` (first_open when the
   * installation is new, then app_open) and starts the screen tracker. `endpoint` and `deps` are
   * for tests; the page uses the built-in address.
   */
  start(endpoint?: string, deps?: TelemetryDeps): Promise<void>;
  /** Stops the tracker and the client (the page never stops it; a test's page life ends). */
  stop(): void;
  /** Records one event; never fails. */
  track(name: string, props?: Record<string, unknown>): Promise<void>;
  trackBriefingShown(): Promise<void>;
  /** task_completed, marked post-briefing within a minute of the last brief being shown. */
  trackTaskCompleted(): Promise<void>;
}

declare module "../services/pageServices" {
  interface PageServices {
    telemetry: Telemetry;
  }
}

/** Signed in when the sync state row names a user. */
async function signedInNow(): Promise<boolean> {
  const state = await readSyncState();
  return Boolean(state?.userId);
}

export function createTelemetry(): Telemetry {
  let client: TelemetryClient | null = null;
  let stopScreens: (() => void) | null = null;
  let lastBriefingShownAt: number | null = null;
  let clock: () => number = () => Date.now();
  /** Events recorded while held, in order, until the client has started. */
  let held: Array<[string, Record<string, unknown>]> | null = null;

  const telemetry: Telemetry = {
    holdEventsUntilStart() {
      held ??= [];
    },

    async start(endpoint = telemetryEndpoint(), deps = {}) {
      const waiting = held;
      telemetry.stop();
      held = waiting; // still held while init records its own events first
      const made = createTelemetryClient(
        { endpoint, platform: TELEMETRY_PLATFORM, appVersion: APP_VERSION, storage: telemetryStorage(), isSignedIn: signedInNow },
        deps,
      );
      client = made;
      if (deps.now) clock = () => deps.now!().getTime();
      await made.init();
      // In the order recorded: what comes in meanwhile queues behind.
      for (let next = held?.shift(); next; next = held?.shift()) await made.track(...next);
      held = null;
      stopScreens = startScreenTracking({
        track: (name, props) => void telemetry.track(name, props),
        flush: () => void made.flush(),
        now: clock,
      });
    },

    stop() {
      stopScreens?.();
      stopScreens = null;
      client?.dispose();
      client = null;
      held = null;
      lastBriefingShownAt = null;
      clock = () => Date.now();
    },

    async track(name, props = {}) {
      if (held) held.push([name, props]);
      else await client?.track(name, props);
    },

    async trackBriefingShown() {
      lastBriefingShownAt = clock();
      await telemetry.track("briefing_shown");
    },

    async trackTaskCompleted() {
      if (lastBriefingShownAt !== null && clock() - lastBriefingShownAt <= POST_BRIEFING_WINDOW_MS) {
        await telemetry.track("task_completed", { source: "post-briefing" });
      } else {
        await telemetry.track("task_completed");
      }
    },
  };
  return telemetry;
}
