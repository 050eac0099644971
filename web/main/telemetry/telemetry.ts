// The main page's telemetry: one client per page, started by the start-up, and the program's one
// entry for recording events. Before the start-up ran (or in the panel, which records nothing),
// recording does nothing, unless the start-up asked to hold the events until the client starts (it
// starts after the first paint, and the Brief records that it was shown while being drawn).
import { readSyncState } from "../data/repositories/syncState";
import { createTelemetryClient, type TelemetryClient, type TelemetryDeps } from "./client";
import { APP_VERSION, POST_BRIEFING_WINDOW_MS, TELEMETRY_PLATFORM, telemetryEndpoint } from "./constants";
import { startScreenTracking } from "./screens";
import { telemetryStorage } from "./storage";

let client: TelemetryClient | null = null;
let stopScreens: (() => void) | null = null;
let lastBriefingShownAt: number | null = null;
let clock: () => number = () => Date.now();
/** Events recorded while held (holdEventsUntilStart), in order, until the client has started. */
let held: Array<[string, Record<string, unknown>]> | null = null;

/** From now until startTelemetry, events are kept and recorded by the client once it started. */
export function holdEventsUntilStart(): void {
  held ??= [];
}

/** Signed in when the sync state row names a user. */
async function signedInNow(): Promise<boolean> {
  const state = await readSyncState();
  return Boolean(state?.userId);
}

/**
 * Creates the page's client (on the shared database handle), runs `init` (first_open when the
 * installation is new, then app_open) and starts the screen tracker. `endpoint` and `deps` are
 * for tests; the page uses the built-in address.
 */
export async function startTelemetry(endpoint: string = telemetryEndpoint(), deps: TelemetryDeps = {}): Promise<void> {
  const waiting = held;
  stopTelemetry();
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
    track: (name, props) => void trackEvent(name, props),
    flush: () => void made.flush(),
    now: clock,
  });
}

/** Stops the tracker and the client (tests; the page never stops telemetry). */
export function stopTelemetry(): void {
  stopScreens?.();
  stopScreens = null;
  client?.dispose();
  client = null;
  held = null;
  lastBriefingShownAt = null;
  clock = () => Date.now();
}

/** Records one event; never fails. */
export async function trackEvent(name: string, props: Record<string, unknown> = {}): Promise<void> {
  if (held) held.push([name, props]);
  else await client?.track(name, props);
}

export async function trackBriefingShown(): Promise<void> {
  lastBriefingShownAt = clock();
  await trackEvent("briefing_shown");
}

/** task_completed, marked post-briefing within a minute of the last brief being shown. */
export async function trackTaskCompleted(): Promise<void> {
  if (lastBriefingShownAt !== null && clock() - lastBriefingShownAt <= POST_BRIEFING_WINDOW_MS) {
    await trackEvent("task_completed", { source: "post-briefing" });
  } else {
    await trackEvent("task_completed");
  }
}

/** Sends what is queued now (best effort). */
export async function flushTelemetry(): Promise<void> {
  await client?.flush();
}
