// The telemetry queue's fixed figures and the built-in client configuration.

export const SEND_DELAY_MS = 10_000;
export const BATCH_SIZE = 25;
export const QUEUE_CAP = 500;
export const READ_LIMIT = 500;
export const REQUEST_TIMEOUT_MS = 5_000;
export const MAX_SCREEN_DURATION_MS = 14_400_000;
export const POST_BRIEFING_WINDOW_MS = 60_000;

export const TELEMETRY_PLATFORM = "desktop";
/** The project's version (CMake's project()), passed to Vite by the build; the version test checks the built pages. */
export const APP_VERSION: string = import.meta.env?.VITE_YX_APP_VERSION ?? "";
export const EVENTS_PATH = "/v1/events";

/** The build's telemetry service address: CMake's YX_TELEMETRY_ENDPOINT, passed to Vite by the build. */
export const BUILT_IN_TELEMETRY_ADDRESS: string = import.meta.env?.VITE_YX_TELEMETRY_ENDPOINT ?? "";

/**
 * The events address: the service address with "/v1/events" added unless it already ends so;
 * empty when the build has none (events are then queued but never sent).
 */
export function telemetryEndpoint(base: string = BUILT_IN_TELEMETRY_ADDRESS): string {
  const trimmed = base.trim().replace(/\/+$/, "");
  if (!trimmed) return "";
  return trimmed.endsWith(EVENTS_PATH) ? trimmed : trimmed + EVENTS_PATH;
}
