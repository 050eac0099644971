// Test-only: the loopback HTTPS telemetry stand-in (tools/telemetry-standin) as a child process,
// and a fetch that trusts its throwaway certificate, so the client's requests really cross TLS.
import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { readFileSync } from "node:fs";
import { request } from "node:https";
import { dirname, resolve } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const SCRIPT = resolve(dirname(fileURLToPath(import.meta.url)), "../../../tools/telemetry-standin/standin.py");

export interface ReceivedRequest {
  contentType: string | null;
  body: { installId: string; platform: string; appVersion: string; signedIn: boolean; events: Array<Record<string, unknown>> };
}

export class TelemetryStandin {
  readonly port: number;
  readonly ca: Buffer;
  #proc: ChildProcessWithoutNullStreams;

  private constructor(proc: ChildProcessWithoutNullStreams, port: number, ca: Buffer) {
    this.#proc = proc;
    this.port = port;
    this.ca = ca;
  }

  static async start(): Promise<TelemetryStandin> {
    const proc = spawn("python3", [SCRIPT], { stdio: ["pipe", "pipe", "pipe"] });
    const line = await new Promise<string>((done, fail) => {
      createInterface({ input: proc.stdout }).once("line", done);
      proc.once("exit", (code) => fail(new Error(`telemetry stand-in exited with ${code}`)));
    });
    const { port, ca } = JSON.parse(line) as { port: number; ca: string };
    return new TelemetryStandin(proc, port, readFileSync(ca));
  }

  get endpoint(): string {
    return `https://127.0.0.1:${this.port}/v1/events`;
  }

  /** A fetch for the client: HTTPS to the stand-in, trusting its certificate, honouring abort. */
  readonly fetch = (async (input: RequestInfo | URL, init?: RequestInit): Promise<Response> => {
    const body = typeof init?.body === "string" ? init.body : undefined;
    return await new Promise<Response>((done, fail) => {
      const req = request(
        String(input),
        { method: init?.method ?? "GET", headers: init?.headers as Record<string, string>, ca: this.ca, signal: init?.signal ?? undefined },
        (res) => {
          const chunks: Buffer[] = [];
          res.on("data", (c: Buffer) => chunks.push(c));
          res.on("end", () => done(new Response(chunks.length ? Buffer.concat(chunks) : null, { status: res.statusCode ?? 0 })));
        },
      );
      req.on("error", fail);
      req.end(body);
    });
  }) as typeof fetch;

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
    const exited = new Promise((done) => this.#proc.once("exit", done));
    this.#proc.stdin.end();
    await exited;
  }
}
