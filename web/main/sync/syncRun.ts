// What one sync run hands its steps: the client, the check that it is still the current run, and
// the count of changes it could not sync.
import type { SupabaseClient } from "@supabase/supabase-js";
import type { HostedClient } from "./hostedClient";

export const CLIENT_MISSING = "Sync client not initialized.";

/** Thrown at a step of a run that a newer start, resume or stop superseded: it ends quietly. */
export class SyncSuperseded extends Error {
  constructor() {
    super("sync run superseded");
    this.name = "SyncSuperseded";
  }
}

export interface SyncRun {
  /** The page's client; throws "Sync client not initialized." when it was dropped meanwhile. */
  client(): SupabaseClient;
  superseded(): boolean;
  /** Throws SyncSuperseded once the run is superseded. */
  check(): void;
  /** Notes one change the run skipped or dropped. */
  lose(): void;
  /** Rows asked for in one pull request. */
  pageRows: number;
}

/** `hosted`'s client; throws "Sync client not initialized." without one. */
export function requireClient(hosted: HostedClient): SupabaseClient {
  const client = hosted.syncClient();
  if (!client) throw new Error(CLIENT_MISSING);
  return client;
}

/** The text of a raised value. */
export const errorText = (error: unknown): string => (error instanceof Error ? error.message : String(error));
