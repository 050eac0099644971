// The dictation adapter of the preview: no back end, a scripted transcript after a pause, a level
// from a small deterministic generator, and a model list that can be "installed".
import type { DictationAdapter, ModelEntry } from "./adapter";
import { DictationStateError, ModelMissingError, NoDeviceError, NoSpeechError } from "./errors";

export interface StubOptions {
  transcript: string;
  delayMs: number;
  seed: number;
  available: boolean;
  models: ModelEntry[];
  simulateSilence: boolean;
}

export const STUB_DEFAULTS: StubOptions = {
  transcript: "buy milk and call mom",
  delayMs: 800,
  seed: 1,
  available: true,
  models: [{ id: "stub-small", label: "Stub (small)", bytes: 40_000_000, installed: true }],
  simulateSilence: false,
};

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export class StubDictationAdapter implements DictationAdapter {
  readonly options: StubOptions;
  state: "idle" | "listening" | "transcribing" = "idle";
  #rng: number;

  constructor(options: Partial<StubOptions> = {}) {
    this.options = { ...STUB_DEFAULTS, ...options, models: (options.models ?? STUB_DEFAULTS.models).map((m) => ({ ...m })) };
    this.#rng = this.options.seed >>> 0 || 1;
  }

  async isAvailable(): Promise<boolean> {
    return this.options.available;
  }

  async listModels(): Promise<ModelEntry[]> {
    return this.options.models.map((m) => ({ ...m }));
  }

  async installModel(id: string, onProgress: (fraction: number) => void): Promise<void> {
    if (!this.options.available) throw new NoDeviceError("NO_DEVICE");
    const model = this.options.models.find((m) => m.id === id);
    if (!model) throw new Error(`unknown model ${id}`);
    onProgress(0);
    for (let i = 1; i <= 5; i++) {
      await wait(this.options.delayMs / 5);
      onProgress(i / 5);
    }
    model.installed = true;
  }

  async start(): Promise<void> {
    if (!this.options.available) throw new NoDeviceError("NO_DEVICE");
    if (this.state !== "idle") throw new DictationStateError("ALREADY_RECORDING");
    if (!this.options.models.some((m) => m.installed)) throw new ModelMissingError("NO_MODEL");
    this.state = "listening";
  }

  async stop(): Promise<string> {
    if (this.state !== "listening") throw new DictationStateError("NOT_RECORDING");
    this.state = "transcribing";
    await wait(this.options.delayMs);
    this.state = "idle";
    if (this.options.simulateSilence) throw new NoSpeechError("NO_SPEECH");
    return this.options.transcript;
  }

  async cancel(): Promise<void> {
    this.state = "idle";
  }

  /** While listening, the next value of a xorshift32 generator over 0..1; else null. */
  level(): number | null {
    if (this.state !== "listening") return null;
    let x = this.#rng;
    x ^= x << 13;
    x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5;
    x >>>= 0;
    this.#rng = x;
    return x / 4_294_967_295;
  }
}
