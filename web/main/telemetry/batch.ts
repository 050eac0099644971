// The body of one telemetry request, built from the oldest queued rows.
import type { TelemetryRecord } from "../data/records";
import { BATCH_SIZE } from "./constants";

export interface TelemetryEvent {
  eventId: string;
  name: string;
  props: Record<string, unknown>;
  localHour: number;
}

export interface TelemetryBody {
  installId: string;
  platform: string;
  appVersion: string;
  signedIn: boolean;
  events: TelemetryEvent[];
}

/**
 * One request's body: the first 25 rows (oldest first) whose signed-in value equals the oldest
 * row's; rows of the other value are skipped for a later request, not a barrier. `ids` are the
 * rows it carries.
 */
export function buildTelemetryBatch(
  installId: string,
  platform: string,
  appVersion: string,
  rows: readonly TelemetryRecord[],
): { body: TelemetryBody; ids: string[] } {
  const signedIn = rows.length > 0 ? rows[0].signedIn : false;
  const carried = rows.filter((r) => r.signedIn === signedIn).slice(0, BATCH_SIZE);
  return {
    body: {
      installId,
      platform,
      appVersion,
      signedIn,
      events: carried.map((r) => ({ eventId: r.id, name: r.name, props: r.props, localHour: r.localHour })),
    },
    ids: carried.map((r) => r.id),
  };
}
