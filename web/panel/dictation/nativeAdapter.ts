// The dictation adapter over the back end's dictation commands. The input level is polled every
// 50 ms only while recording, and the download progress is heard only while an install runs.
import type { CommandArgs, CommandName, CommandResult } from "../../shared/callProgram";
import { callProgram, COMMANDS } from "../program";
import { PANEL_EVENTS, type DownloadProgress } from "../../shared/panel/protocol";
import type { DictationAdapter, ModelEntry } from "./adapter";
import { classifyDictationError } from "./errors";

export const LEVEL_POLL_MS = 50;
/** Each level poll's round trip on the page's timeline (read by the benchmarks). */
export const LEVEL_MEASURE = "vl:dictation-level";
/** The timeline keeps one recording's worth of poll measures at most. */
const MAX_MEASURES = 600;

/** A dictation command, its failure classified. */
async function invoke<N extends CommandName>(name: N, ...args: CommandArgs<N>): Promise<CommandResult<N>> {
  try {
    return await callProgram(name, ...args);
  } catch (error) {
    throw classifyDictationError(error);
  }
}

const finiteOrZero = (value: unknown): number => (typeof value === "number" && Number.isFinite(value) ? value : 0);

export class NativeDictationAdapter implements DictationAdapter {
  #poll: ReturnType<typeof setInterval> | null = null;
  #inFlight = false;
  #level = 0;
  #measures = 0;

  async isAvailable(): Promise<boolean> {
    try {
      return (await invoke(COMMANDS.dictationAvailable)) === true;
    } catch {
      return false;
    }
  }

  async listModels(): Promise<ModelEntry[]> {
    const models = await invoke(COMMANDS.dictationModels);
    return models.map(({ id, label, bytes, installed }) => ({ id, label, bytes, installed }));
  }

  async installModel(id: string, onProgress: (fraction: number) => void): Promise<void> {
    const { listen } = await import("../../platform/event");
    const stop = await listen<DownloadProgress>(PANEL_EVENTS.dictationDownload, ({ payload }) => {
      if (payload?.id === id) onProgress(finiteOrZero(payload.fraction));
    });
    try {
      await invoke(COMMANDS.dictationInstallModel, { id });
      onProgress(1);
    } finally {
      await stop().catch(() => {});
    }
  }

  async start(): Promise<void> {
    await invoke(COMMANDS.dictationStart, { language: null });
    this.#startPolling();
  }

  async stop(): Promise<string> {
    this.#stopPolling();
    const result = await invoke(COMMANDS.dictationStop);
    return typeof result?.text === "string" ? result.text : "";
  }

  async cancel(): Promise<void> {
    this.#stopPolling();
    await invoke(COMMANDS.dictationCancel).catch(() => {});
  }

  level(): number | null {
    return this.#poll === null ? null : this.#level;
  }

  #startPolling(): void {
    this.#stopPolling();
    this.#level = 0;
    if (this.#measures > 0) performance.clearMeasures(LEVEL_MEASURE);
    this.#measures = 0;
    const poll = setInterval(() => {
      // A poll still waiting for its answer is not doubled.
      if (this.#inFlight) return;
      this.#inFlight = true;
      const start = performance.now();
      invoke(COMMANDS.dictationLevel).then(
        (level) => {
          if (this.#poll === poll) this.#level = finiteOrZero(level);
          this.#measure(start);
        },
        () => {
          if (this.#poll === poll) this.#level = 0;
        },
      ).finally(() => {
        this.#inFlight = false;
      });
    }, LEVEL_POLL_MS);
    this.#poll = poll;
  }

  #stopPolling(): void {
    if (this.#poll !== null) clearInterval(this.#poll);
    this.#poll = null;
    this.#level = 0;
  }

  #measure(start: number): void {
    if (this.#measures >= MAX_MEASURES) return;
    this.#measures += 1;
    performance.measure(LEVEL_MEASURE, { start, end: performance.now() });
  }
}
