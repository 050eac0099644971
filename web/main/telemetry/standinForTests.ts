// Test-only: the loopback HTTPS telemetry stand-in (tools/telemetry-standin) as a child process,
// and a fetch that trusts its throwaway certificate, so the client's requests really cross TLS.
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { spawnStandin, type StandinProcess } from "../../test/standinProcess";
import { trustingFetch } from "../../test/trustingFetch";

const SCRIPT = resolve(dirname(fileURLToPath(import.meta.url)), "../../../tools/telemetry-standin/standin.py");

export interface ReceivedRequest {
  contentType: string | null;
  body: { installId: string; platform: string; appVersion: string; signedIn: boolean; events: Array<Record<string, unknown>> };
}

export class TelemetryStandin {
  readonly port: number;
  readonly ca: Buffer;
  /** A fetch for the client: HTTPS to the stand-in, trusting its certificate, honouring abort. */
  readonly fetch: typeof fetch;
  #process: StandinProcess;

  private constructor(process: StandinProcess) {
    this.#process = process;
    this.port = process.port;
    this.ca = process.ca;
    this.fetch = trustingFetch(process.ca);
  }

  static async start(): Promise<TelemetryStandin> {
    return new TelemetryStandin(await spawnStandin(SCRIPT));
  }

  get endpoint(): string {
    return `https://127.0.0.1:${this.port}/v1/events`;
  }

  async #control(method: string, path: string, payload?: unknown): Promise<unknown> {
    const res = await this.fetch(`https://127.0.0.1:${this.port}${path}`, {
      method,
      headers: { "content-type": "application/json" },
      body: payload === undefined ? undefined : JSON.stringify(payload),
    });
    return res.status === 200 ? await res.json() : null;
  }

  received(): Promise<ReceivedRequest[]> {
    return this.#control("GET", "/control/received") as Promise<ReceivedRequest[]>;
  }
  async answerNext(statuses: number[]): Promise<void> {
    await this.#control("POST", "/control/statuses", { statuses });
  }
  async delayAnswers(ms: number): Promise<void> {
    await this.#control("POST", "/control/delay", { ms });
  }
  async reset(): Promise<void> {
    await this.#control("POST", "/control/reset", {});
  }

  async stop(): Promise<void> {
    await this.#process.stop();
  }
}
