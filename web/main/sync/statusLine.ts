// The line the Sync section shows while sync is on.
import type { SyncInfo } from "../data/store";

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

/** The status in words, then (once a run succeeded) " Last sync <local time>.". */
export function syncStatusLine(sync: SyncInfo, formatTime: (iso: string) => string = (iso) => new Date(iso).toLocaleTimeString()): string {
  let line: string;
  switch (sync.syncStatus) {
    case "idle":
      line = "Synced.";
      if (sync.lostChanges) line += ` ${plural(sync.lostChanges, "change", "changes")} could not be synced.`;
      break;
    case "syncing":
      line = "Syncing…";
      break;
    case "offline":
      line = "Offline — changes are queued and will sync when back online.";
      break;
    case "error":
      line = `Sync error: ${sync.syncError || "unknown"}`;
      break;
    default:
      line = "Starting…";
  }
  return sync.lastSyncAt ? `${line} Last sync ${formatTime(sync.lastSyncAt)}.` : line;
}
