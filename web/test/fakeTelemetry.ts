// Test-only: a telemetry that records nothing unless the test says what each call does, for tests
// that watch which events an action or a view records without a client or a database table.
import type { Telemetry } from "../main/telemetry/telemetry";

export function fakeTelemetry(calls: Partial<Telemetry> = {}): Telemetry {
  return {
    holdEventsUntilStart: () => {},
    start: async () => {},
    stop: () => {},
    track: async () => {},
    trackBriefingShown: async () => {},
    trackTaskCompleted: async () => {},
    ...calls,
  };
}
