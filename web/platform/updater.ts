// Updates of the program: the page side of the updater service (main window only).
import { Channel, invoke } from "./core";

/** What an install reports while it runs, when the page listens. */
export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

interface UpdateMetadata {
  rid: number;
  version: string;
  currentVersion: string;
  date: string | null;
  body: string | null;
}

/** A release newer than the running program, as the updater service found it. */
export class Update {
  readonly rid: number;
  readonly version: string;
  readonly currentVersion: string;
  readonly date?: string;
  readonly body?: string;

  constructor(metadata: UpdateMetadata) {
    this.rid = metadata.rid;
    this.version = metadata.version;
    this.currentVersion = metadata.currentVersion;
    this.date = metadata.date ?? undefined;
    this.body = metadata.body ?? undefined;
  }

  /**
   * Downloads the release, checks its signature and puts it in place of the program; the program
   * runs it from its next start. Rejects with the updater's error text.
   */
  async downloadAndInstall(onEvent?: (event: DownloadEvent) => void): Promise<void> {
    const args: Record<string, unknown> = { rid: this.rid };
    if (onEvent) args.onEvent = new Channel<DownloadEvent>(onEvent);
    await invoke("plugin:updater|download_and_install", args);
  }
}

/** The newer release the update feed offers, or null. Rejects with the updater's error text. */
export async function check(): Promise<Update | null> {
  const metadata = await invoke<UpdateMetadata | null>("plugin:updater|check", {});
  return metadata ? new Update(metadata) : null;
}
