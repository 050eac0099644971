// The program's own SQL service for front-end tests: spawns build/tools/sql-host/yx_sql_host (or the
// binary named by YX_SQL_HOST) on a throwaway per-user folder and speaks its JSON-lines protocol.
// `installSqlHostBridge` puts it behind a fake page bridge, so the page's SQL module (and every
// data module above it) runs unchanged against the real binding and error rules.
import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { installFakeBridge, type FakeBridge } from "./fakeBridge";

const REPO = resolve(dirname(fileURLToPath(import.meta.url)), "../..");

export function sqlHostBinary(): string {
  return process.env.YX_SQL_HOST || join(REPO, "build/tools/sql-host/yx_sql_host");
}

type Pending = { resolve: (value: unknown) => void; reject: (error: string) => void };

export class SqlHost {
  readonly folder: string;
  #proc: ChildProcessWithoutNullStreams;
  #pending = new Map<number, Pending>();
  #nextId = 1;
  #exited: Promise<number | null>;
  #dead = false;

  /** Starts the host on `folder`, or on a new temporary folder removed again by `stop`. */
  constructor(folder?: string) {
    const binary = sqlHostBinary();
    if (!existsSync(binary)) throw new Error(`SQL host not built: ${binary} (run cmake --build build)`);
    this.folder = folder ?? mkdtempSync(join(tmpdir(), "yx-sql-"));
    this.#proc = spawn(binary, [this.folder], { stdio: ["pipe", "pipe", "pipe"] });
    this.#exited = new Promise((done) =>
      this.#proc.on("exit", (code) => {
        this.#dead = true;
        done(code);
      }),
    );
    createInterface({ input: this.#proc.stdout }).on("line", (line) => this.#answer(line));
    this.#proc.on("exit", () => {
      for (const p of this.#pending.values()) p.reject("the SQL host exited");
      this.#pending.clear();
    });
  }

  #answer(line: string): void {
    const reply = JSON.parse(line) as { id: number; ok?: unknown; error?: string };
    const pending = this.#pending.get(reply.id);
    if (!pending) return;
    this.#pending.delete(reply.id);
    if ("error" in reply) pending.reject(String(reply.error));
    else pending.resolve(reply.ok);
  }

  /** Sends one request; rejects with the service's error text, as the page's bridge does. */
  request(cmd: "load" | "execute" | "select" | "close", args: Record<string, unknown>): Promise<unknown> {
    if (this.#dead) return Promise.reject("the SQL host exited");
    const id = this.#nextId++;
    return new Promise((resolve, reject) => {
      this.#pending.set(id, { resolve, reject });
      this.#proc.stdin.write(JSON.stringify({ id, cmd, ...args }) + "\n");
    });
  }

  /** Kills the host at once (SIGKILL, as a crash or kill -9 would); its folder stays. */
  async kill(): Promise<void> {
    this.#proc.kill("SIGKILL");
    await this.#exited;
  }

  /** Ends the host (it finishes queued requests first) and removes its folder. */
  async stop(removeFolder = true): Promise<void> {
    if (!this.#dead) this.#proc.stdin.end();
    await this.#exited;
    if (removeFolder) rmSync(this.folder, { recursive: true, force: true });
  }
}

/**
 * A fake page bridge for the main window whose "plugin:sql|*" commands go to `host`. Other
 * commands answer as `installFakeBridge` sets them up (null unless a reply is set).
 */
export function installSqlHostBridge(host: SqlHost): FakeBridge {
  const bridge = installFakeBridge("main");
  for (const cmd of ["load", "execute", "select", "close"] as const) {
    bridge.reply(`plugin:sql|${cmd}`, (args) => host.request(cmd, args as Record<string, unknown>));
  }
  return bridge;
}
