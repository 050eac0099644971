// One dictation at a time, driven by the panel's mode: entering "listening" records, entering
// "transcribing" stops and hands the words to the main window, and the receipt shows them (or what
// went wrong) for a while. Leaving "listening" any other way discards the recording. A generation
// number makes every step of an abandoned dictation end quietly.
//
// The flow also shows the main window's filing results on the receipt, holding them back while a
// recording runs, and drives the voice-model download of the setup card.
import { createStore, type StoreApi } from "zustand/vanilla";
import type { FilingResult, PanelIntent, PanelMode, PanelSurface } from "../../shared/panel/protocol";
import type { PanelEvent } from "../modeMachine";
import { smallestModel, type DictationAdapter } from "./adapter";
import { dictationErrorText, failureText, NoDeviceError, NoSpeechError } from "./errors";
import { unitFraction } from "./meter";
import { RECEIPT_MS, ReceiptCountdown } from "./receiptCountdown";

export const METER_REFRESH_MS = 50;
export const RECEIPT_TICK_MS = 100;
/** Until a model list was read, the offer names the smallest catalogue model's size. */
export const DEFAULT_OFFERED_BYTES = 75_000_000;
/** Each meter refresh, from the tick to the bars drawn, on the page's timeline (read by the benchmarks). */
export const METER_MEASURE = "vl:meter-refresh";
const MAX_MEASURES = 600;

/** What the dictation surfaces show. */
export interface DictationView {
  /** The meter's level, 0..1; 0 outside "listening". */
  level: number;
  /** The last transcript, shown on the receipt and in the editor. */
  transcript: string | null;
  /** The user's text of the last failure (receipt or setup card). */
  error: string | null;
  /** A filing result on the receipt: shown in place of a transcript, with "OK" only. */
  filing: FilingResult | null;
  /** How much of the receipt's time is left, 0..1. */
  fraction: number;
  /** The pointer rests on the receipt: its countdown is paused. */
  held: boolean;
  /** The size of the model the setup card offers, bytes. */
  offeredBytes: number;
  /** The model download's progress, 0..1, or null while none runs. */
  progress: number | null;
}

export const initialDictationView = (): DictationView => ({
  level: 0,
  transcript: null,
  error: null,
  filing: null,
  fraction: 1,
  held: false,
  offeredBytes: DEFAULT_OFFERED_BYTES,
  progress: null,
});

/** What the flow needs of the panel. */
export interface FlowHost {
  mode(): PanelMode;
  surface(): PanelSurface;
  /** The configuration's `enabled`: filings are not shown while the panel is off. */
  enabled(): boolean;
  dispatch(event: PanelEvent): void;
  setSurface(surface: PanelSurface): void;
  send(intent: PanelIntent): void;
}

export interface FlowClock {
  now(): number;
  newId(): string;
}

const systemClock: FlowClock = { now: () => Date.now(), newId: () => crypto.randomUUID() };

type Phase = "listening" | "transcribing" | null;
const recording = (mode: PanelMode) => mode === "listening" || mode === "transcribing";

export class DictationFlow {
  readonly view: StoreApi<DictationView> = createStore<DictationView>()(initialDictationView);
  #phase: Phase = null;
  #generation = 0;
  /** The listening run under way: a stop waits for it, so it never overtakes a start. */
  #listening: Promise<void> = Promise.resolve();
  #lastDictatedId: string | null = null;
  #pendingFiling: FilingResult | null = null;
  #countdown: ReceiptCountdown | null = null;
  #receiptTimer: ReturnType<typeof setInterval> | null = null;
  #meterTimer: ReturnType<typeof setInterval> | null = null;
  #meterTickAt = 0;
  #meterMeasures = 0;

  constructor(
    readonly adapter: DictationAdapter,
    private readonly host: FlowHost,
    private readonly clock: FlowClock = systemClock,
  ) {}

  /** Follows a change of the panel's mode (from `previous` to `mode`). */
  modeChanged(mode: PanelMode, previous: PanelMode): void {
    if (previous === "receipt" && mode !== "receipt") this.#leaveReceipt();
    if (mode === "listening") {
      if (this.#phase !== "listening") this.#enterListening();
    } else if (mode === "transcribing") {
      if (this.#phase !== "transcribing") this.#enterTranscribing();
    } else {
      this.#generation += 1;
      if (this.#phase === "listening") void this.adapter.cancel();
      this.#phase = null;
    }
    this.#runMeter(mode === "listening");
    if (mode === "receipt" && previous !== "receipt") this.#enterReceipt();
    if (!recording(mode) && mode !== "receipt" && this.#pendingFiling) {
      const result = this.#pendingFiling;
      this.#pendingFiling = null;
      this.#showFiling(result);
    }
  }

  /** A filing result of the main window: shown now, or after the recording under way. */
  filed(received: FilingResult): void {
    if (!this.host.enabled()) return;
    // Only texts are shown: anything else in a result reads as nothing.
    const result: FilingResult = {
      text: typeof received.text === "string" ? received.text : null,
      ...(typeof received.error === "string" ? { error: received.error } : {}),
    };
    if (recording(this.host.mode())) this.#pendingFiling = result;
    else this.#showFiling(result);
  }

  /** The pointer rests on the receipt (true) or left it (false). */
  holdReceipt(held: boolean): void {
    const countdown = this.#countdown;
    if (!countdown) return;
    if (held) countdown.pause(this.clock.now());
    else countdown.resume(this.clock.now());
    this.#set({ held });
  }

  /** The receipt's "Undo": the main window takes back what the last transcript made. */
  undo(): void {
    if (this.#lastDictatedId !== null) {
      this.host.send({ kind: "dictation-undo", id: this.#lastDictatedId });
      this.#lastDictatedId = null;
    }
    this.host.dispatch("dismiss");
  }

  /** The receipt's "Edit": the transcript editor opens. */
  edit(): void {
    this.host.setSurface("transcript");
    this.host.dispatch("edit");
  }

  /** The editor's "Save": the corrected words replace what the last transcript made. */
  saveTranscript(text: string): void {
    const words = text.trim();
    if (words === "") return;
    this.host.send({ kind: "dictated", id: this.clock.newId(), text: words, replaces: this.#lastDictatedId });
    this.#lastDictatedId = null;
    this.host.setSurface("brief");
    this.host.dispatch("dismiss");
  }

  /** The editor's "Cancel", and the setup card's "Not now". */
  close(): void {
    this.host.setSurface("brief");
    this.host.dispatch("dismiss");
  }

  /** The setup card's main button: installs the smallest model, then records at once. */
  async download(): Promise<void> {
    if (this.view.getState().progress !== null) return;
    this.#set({ error: null, progress: 0 });
    try {
      const model = smallestModel(await this.adapter.listModels());
      if (!model) throw new Error("no voice model is offered");
      await this.adapter.installModel(model.id, (fraction) => {
        if (this.view.getState().progress !== null) this.#set({ progress: unitFraction(fraction) });
      });
      this.#set({ progress: null });
      const mode = this.host.mode();
      if (this.host.surface() === "setup" && (mode === "glance" || mode === "active")) {
        this.host.setSurface("brief");
        this.host.dispatch("dictate");
      }
    } catch (error) {
      // The user gets the short text; the back end's own text goes to the console.
      console.error("panel: could not install the voice model:", failureText(error));
      this.#set({ progress: null, error: dictationErrorText(error) });
    }
  }

  /** The page is going away: timers end and a recording is discarded. */
  dispose(): void {
    this.#generation += 1;
    this.#runMeter(false);
    this.#stopReceiptTimer();
    void this.adapter.cancel();
  }

  /** Called by the meter once it drew a refresh: the refresh's time goes on the timeline. */
  meterDrawn(): void {
    if (this.#meterTickAt === 0 || this.#meterMeasures >= MAX_MEASURES) return;
    this.#meterMeasures += 1;
    performance.measure(METER_MEASURE, { start: this.#meterTickAt, end: performance.now() });
    this.#meterTickAt = 0;
  }

  #set(changes: Partial<DictationView>): void {
    this.view.setState(changes);
  }

  #fail(error: unknown): void {
    this.#set({ transcript: null, filing: null, error: dictationErrorText(error) });
    this.host.dispatch("transcribed");
  }

  #enterListening(): void {
    this.#phase = "listening";
    const generation = ++this.#generation;
    const current = () => generation === this.#generation;
    this.#listening = (async () => {
      try {
        if (!(await this.adapter.isAvailable())) throw new NoDeviceError("NO_DEVICE");
        if (!current()) return;
        const models = await this.adapter.listModels();
        if (!current()) return;
        if (!models.some((m) => m.installed)) {
          const offered = smallestModel(models);
          this.#set({ error: null, ...(offered ? { offeredBytes: offered.bytes } : {}) });
          this.host.setSurface("setup");
          this.host.dispatch("setup");
          return;
        }
        await this.adapter.start();
        if (!current()) await this.adapter.cancel();
      } catch (error) {
        if (current()) this.#fail(error);
      }
    })();
  }

  #enterTranscribing(): void {
    this.#phase = "transcribing";
    const generation = this.#generation;
    const current = () => generation === this.#generation;
    void (async () => {
      try {
        await this.#listening;
        if (!current()) return;
        const text = (await this.adapter.stop()).trim();
        if (!current()) return;
        if (text === "") throw new NoSpeechError("NO_SPEECH");
        const id = this.clock.newId();
        this.#lastDictatedId = id;
        this.#set({ transcript: text, error: null, filing: null });
        this.host.send({ kind: "dictated", id, text });
        this.host.dispatch("transcribed");
      } catch (error) {
        if (current()) this.#fail(error);
      }
    })();
  }

  #runMeter(on: boolean): void {
    if (on && this.#meterTimer === null) {
      if (this.#meterMeasures > 0) performance.clearMeasures(METER_MEASURE);
      this.#meterMeasures = 0;
      this.#meterTimer = setInterval(() => {
        this.#meterTickAt = performance.now();
        this.#set({ level: unitFraction(this.adapter.level() ?? 0) });
      }, METER_REFRESH_MS);
    } else if (!on) {
      if (this.#meterTimer !== null) clearInterval(this.#meterTimer);
      this.#meterTimer = null;
      this.#meterTickAt = 0;
      if (this.view.getState().level !== 0) this.#set({ level: 0 });
    }
  }

  #showFiling(result: FilingResult): void {
    if (!this.host.enabled()) return;
    this.#set({ filing: result, error: null, transcript: null });
    this.host.dispatch("filed");
  }

  #enterReceipt(): void {
    this.#stopReceiptTimer();
    const countdown = new ReceiptCountdown(this.clock.now());
    this.#countdown = countdown;
    this.#set({ fraction: 1, held: false });
    this.#receiptTimer = setInterval(() => {
      const now = this.clock.now();
      this.#set({ fraction: countdown.left(now) / RECEIPT_MS });
      if (countdown.expired(now)) {
        this.#stopReceiptTimer();
        this.host.dispatch("receipt-expire");
      }
    }, RECEIPT_TICK_MS);
  }

  #stopReceiptTimer(): void {
    if (this.#receiptTimer !== null) clearInterval(this.#receiptTimer);
    this.#receiptTimer = null;
  }

  #leaveReceipt(): void {
    this.#stopReceiptTimer();
    this.#countdown = null;
    this.#set({ held: false, fraction: 1, filing: null });
  }
}
