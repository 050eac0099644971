// Test-only: a loopback HTTPS stand-in (tools/*-standin/standin.py) as a child process. It prints
// {"port", "ca"} once it listens and ends when its stdin closes.
import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { readFileSync } from "node:fs";
import { createInterface } from "node:readline";
import { trustingFetch } from "./trustingFetch";

export interface StandinProcess {
  port: number;
  /** The stand-in's throwaway certificate (PEM) and its path. */
  ca: Buffer;
  caPath: string;
  stop(): Promise<void>;
}

export async function spawnStandin(script: string): Promise<StandinProcess> {
  const proc: ChildProcessWithoutNullStreams = spawn("python3", [script], { stdio: ["pipe", "pipe", "pipe"] });
  const line = await new Promise<string>((done, fail) => {
    createInterface({ input: proc.stdout }).once("line", done);
    proc.once("exit", (code) => fail(new Error(`${script} exited with ${code}`)));
  });
  const { port, ca } = JSON.parse(line) as { port: number; ca: string };
  return {
    port,
    ca: readFileSync(ca),
    caPath: ca,
    async stop() {
      const exited = new Promise((done) => proc.once("exit", done));
      proc.stdin.end();
      await exited;
    },
  };
}

/** The test's side of a running stand-in: its address, a fetch that trusts it, its control calls. */
export class StandinClient {
  readonly port: number;
  readonly ca: Buffer;
  readonly caPath: string;
  /** HTTPS to the stand-in, trusting its certificate, honouring abort. */
  readonly fetch: typeof fetch;
  #process: StandinProcess;

  protected constructor(process: StandinProcess) {
    this.#process = process;
    this.port = process.port;
    this.ca = process.ca;
    this.caPath = process.caPath;
    this.fetch = trustingFetch(process.ca);
  }

  get origin(): string {
    return `https://127.0.0.1:${this.port}`;
  }

  /** One control request: its JSON answer for 200, null for another success; a failure throws. */
  protected async control(method: string, path: string, payload?: unknown): Promise<unknown> {
    const res = await this.fetch(this.origin + path, {
      method,
      headers: { "content-type": "application/json" },
      body: payload === undefined ? undefined : JSON.stringify(payload),
    });
    if (res.status >= 300) throw new Error(`stand-in control ${path}: ${res.status}`);
    return res.status === 200 ? await res.json() : null;
  }

  async stop(): Promise<void> {
    await this.#process.stop();
  }
}
