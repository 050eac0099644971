// Test-only: a loopback HTTPS stand-in (tools/*-standin/standin.py) as a child process. It prints
// {"port", "ca"} once it listens and ends when its stdin closes.
import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { readFileSync } from "node:fs";
import { createInterface } from "node:readline";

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
