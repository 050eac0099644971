// Test-only: the loopback HTTPS telemetry stand-in (tools/telemetry-standin) as a child process,
// and a fetch that trusts its throwaway certificate, so the client's requests really cross TLS.
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { spawnStandin, StandinClient } from "../../test/standinProcess";

const SCRIPT = resolve(dirname(fileURLToPath(import.meta.url)), "../../../tools/telemetry-standin/standin.py");

export interface ReceivedRequest {
  contentType: string | null;
  body: { installId: string; platform: string; appVersion: string; signedIn: boolean; events: Array<Record<string, unknown>> };
}

export class TelemetryStandin extends StandinClient {
  static async start(): Promise<TelemetryStandin> {
    return new TelemetryStandin(await spawnStandin(SCRIPT));
  }

  get endpoint(): string {
    return `${this.origin}/v1/events`;
  }

  received(): Promise<ReceivedRequest[]> {
    return this.control("GET", "/control/received") as Promise<ReceivedRequest[]>;
  }
  async answerNext(statuses: number[]): Promise<void> {
    await this.control("POST", "/control/statuses", { statuses });
  }
  async delayAnswers(ms: number): Promise<void> {
    await this.control("POST", "/control/delay", { ms });
  }
  async reset(): Promise<void> {
    await this.control("POST", "/control/reset", {});
  }
}
