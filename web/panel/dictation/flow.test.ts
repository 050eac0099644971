import { afterEach, beforeEach, expect, it, vi } from "vitest";
import type { FilingResult, PanelIntent, PanelMode, PanelSurface } from "../../shared/panel/protocol";
import { panelModeAfter, type PanelEvent } from "../modeMachine";
import type { DictationAdapter, ModelEntry } from "./adapter";
import { classifyDictationError } from "./errors";
import { DictationFlow, METER_REFRESH_MS } from "./flow";

/** A promise the test settles by hand. */
function later<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const MODELS: ModelEntry[] = [
  { id: "tiny", label: "Tiny", bytes: 77_691_713, installed: true },
  { id: "base", label: "Base", bytes: 147_951_465, installed: false },
];

/** An adapter whose answers each test scripts; by default everything succeeds at once. */
function scripted() {
  const adapter = {
    models: MODELS.map((m) => ({ ...m })),
    transcript: "hello world",
    levelNow: null as number | null,
    isAvailable: vi.fn(async () => true),
    listModels: vi.fn(async () => adapter.models.map((m) => ({ ...m }))),
    installModel: vi.fn(async (_id: string, progress: (f: number) => void) => {
      progress(0.5);
      progress(1);
    }),
    start: vi.fn(async () => {}),
    stop: vi.fn(async () => adapter.transcript),
    cancel: vi.fn(async () => {}),
    level: () => adapter.levelNow,
  };
  return adapter satisfies DictationAdapter;
}

function rig(adapter = scripted()) {
  const panel = { mode: "dot" as PanelMode, surface: "brief" as PanelSurface, enabled: true };
  const sent: PanelIntent[] = [];
  const events: PanelEvent[] = [];
  let ids = 0;
  // The panel's mode machine with the resting dot; every change of mode reaches the flow.
  const dispatch = (event: PanelEvent) => {
    events.push(event);
    const previous = panel.mode;
    panel.mode = panelModeAfter(previous, event, "pill");
    if (panel.mode === "dot") panel.surface = "brief";
    if (panel.mode !== previous) flow.modeChanged(panel.mode, previous);
  };
  const flow = new DictationFlow(
    adapter,
    {
      mode: () => panel.mode,
      surface: () => panel.surface,
      enabled: () => panel.enabled,
      dispatch,
      setSurface: (surface) => void (panel.surface = surface),
      send: (intent) => void sent.push(intent),
    },
    { now: () => Date.now(), newId: () => `id-${++ids}` },
  );
  const view = () => flow.view.getState();
  return { flow, adapter, panel, sent, events, dispatch, view };
}

const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

it("records, hands the trimmed words to the main window, and shows them with Undo and Edit", async () => {
  const r = rig();
  r.adapter.transcript = "  hello world \n";
  r.dispatch("dictate");
  await settle();
  expect(r.panel.mode).toBe("listening");
  expect(r.adapter.start).toHaveBeenCalledTimes(1);
  r.dispatch("dictate-stop");
  await settle();
  expect(r.sent).toEqual([{ kind: "dictated", id: "id-1", text: "hello world" }]);
  expect(r.panel.mode).toBe("receipt");
  expect(r.view()).toMatchObject({ transcript: "hello world", error: null, fraction: 1 });

  // Undo takes back exactly what "dictated" carried, once.
  r.flow.undo();
  expect(r.sent.at(-1)).toEqual({ kind: "dictation-undo", id: "id-1" });
  expect(r.panel.mode).toBe("dot");
  r.dispatch("dictate");
  await settle();
  r.dispatch("dictate-stop");
  await settle();
  // Edit, then Save: a new id replacing the last one.
  r.flow.edit();
  expect(r.panel).toMatchObject({ mode: "active", surface: "transcript" });
  r.flow.saveTranscript("  hello there  ");
  expect(r.sent.at(-1)).toEqual({ kind: "dictated", id: "id-3", text: "hello there", replaces: "id-2" });
  expect(r.panel).toMatchObject({ mode: "dot", surface: "brief" });
});

it.each<[string, (a: ReturnType<typeof scripted>) => void, string]>([
  ["a refused start", (a) => a.start.mockRejectedValue(classifyDictationError("ALREADY_RECORDING")), "That didn’t record. Nothing was saved."],
  ["no sound device at the start", (a) => a.start.mockRejectedValue(classifyDictationError("NO_DEVICE")), "No microphone available."],
  ["no microphone", (a) => a.isAvailable.mockResolvedValue(false), "No microphone available."],
  ["a stop that hears only blanks", (a) => void (a.transcript = "  \n "), "Didn’t catch that."],
  ["a stop that fails", (a) => a.stop.mockRejectedValue(classifyDictationError("NO_SPEECH")), "Didn’t catch that."],
])("%s ends on an error receipt with OK and sends nothing", async (_, script, text) => {
  const r = rig();
  script(r.adapter);
  r.dispatch("dictate");
  await settle();
  if (r.panel.mode === "listening") {
    r.dispatch("dictate-stop");
    await settle();
  }
  expect(r.panel.mode).toBe("receipt");
  expect(r.view()).toMatchObject({ error: text, transcript: null });
  expect(r.sent).toEqual([]);
});

it("discards the recording when listening ends otherwise, also a start that finishes late", async () => {
  const r = rig();
  r.dispatch("dictate");
  await settle();
  r.dispatch("escape");
  expect(r.adapter.cancel).toHaveBeenCalledTimes(1);
  expect(r.panel.mode).toBe("dot");

  const start = later<void>();
  r.adapter.start.mockReturnValueOnce(start.promise);
  r.dispatch("dictate");
  await settle();
  r.dispatch("dismiss");
  start.resolve();
  await settle();
  // Once when leaving, once more for the start that came back afterwards.
  expect(r.adapter.cancel).toHaveBeenCalledTimes(3);
  expect(r.events).not.toContain("transcribed");
});

it("drops a transcript that arrives after transcribing was left", async () => {
  const r = rig();
  const stopped = later<string>();
  r.adapter.stop.mockReturnValueOnce(stopped.promise);
  r.dispatch("dictate");
  await settle();
  r.dispatch("dictate-stop");
  await settle();
  r.dispatch("dismiss");
  stopped.resolve("too late");
  await settle();
  expect(r.sent).toEqual([]);
  expect(r.panel.mode).toBe("dot");
  expect(r.adapter.cancel).not.toHaveBeenCalled();
});

it("stops only after a start still under way has finished", async () => {
  const r = rig();
  const start = later<void>();
  r.adapter.start.mockReturnValueOnce(start.promise);
  r.dispatch("dictate");
  await settle();
  r.dispatch("dictate-stop");
  await settle();
  expect(r.adapter.stop).not.toHaveBeenCalled();
  start.resolve();
  await settle();
  expect(r.adapter.stop).toHaveBeenCalledTimes(1);
  expect(r.sent).toEqual([{ kind: "dictated", id: "id-1", text: "hello world" }]);
});

it("offers the smallest model when none is installed, downloads it and then records by itself", async () => {
  const r = rig();
  r.adapter.models = MODELS.map((m) => ({ ...m, installed: false }));
  const progress: Array<number | null> = [];
  r.flow.view.subscribe((v) => progress.push(v.progress));
  r.dispatch("dictate");
  await settle();
  expect(r.panel).toMatchObject({ mode: "glance", surface: "setup" });
  expect(r.view().offeredBytes).toBe(77_691_713);
  expect(r.adapter.start).not.toHaveBeenCalled();

  r.adapter.installModel.mockImplementationOnce(async (_id, onProgress) => {
    onProgress(0.25);
    onProgress(Number.NaN);
    onProgress(3);
    r.adapter.models[0].installed = true;
  });
  await r.flow.download();
  await settle();
  expect(r.adapter.installModel).toHaveBeenCalledWith("tiny", expect.any(Function));
  expect(progress.filter((p) => p !== null)).toEqual([0, 0.25, 0, 1]);
  expect(r.view().progress).toBeNull();
  expect(r.panel).toMatchObject({ mode: "listening", surface: "brief" });
  expect(r.adapter.start).toHaveBeenCalledTimes(1);
});

it("a failed download stays on the setup card with the short text, and logs the back end's own", async () => {
  const r = rig();
  r.adapter.models = MODELS.map((m) => ({ ...m, installed: false }));
  r.dispatch("dictate");
  await settle();
  r.adapter.installModel.mockRejectedValueOnce(classifyDictationError("the downloaded model failed its integrity check"));
  await r.flow.download();
  expect(r.view()).toMatchObject({ progress: null, error: "That didn’t record. Nothing was saved." });
  expect(r.panel).toMatchObject({ mode: "glance", surface: "setup" });
  expect(console.error).toHaveBeenCalledWith("panel: could not install the voice model:", "the downloaded model failed its integrity check");
  // "Not now" puts it away.
  r.flow.close();
  expect(r.panel).toMatchObject({ mode: "dot", surface: "brief" });
});

it("feeds the meter every 50 ms while listening only, a missing level reading 0", async () => {
  const r = rig();
  r.adapter.levelNow = 0.6;
  r.dispatch("dictate");
  await settle();
  await vi.advanceTimersByTimeAsync(METER_REFRESH_MS);
  expect(r.view().level).toBe(0.6);
  r.adapter.levelNow = null;
  await vi.advanceTimersByTimeAsync(METER_REFRESH_MS);
  expect(r.view().level).toBe(0);
  r.adapter.levelNow = 0.9;
  await vi.advanceTimersByTimeAsync(METER_REFRESH_MS);
  r.dispatch("dictate-stop");
  expect(r.view().level).toBe(0);
  await vi.advanceTimersByTimeAsync(METER_REFRESH_MS * 4);
  expect(r.view().level).toBe(0);
});

it("keeps the receipt 10 s of unheld time, however long the pointer rests on it", async () => {
  const r = rig();
  r.flow.filed({ text: "2 tasks added." });
  expect(r.panel.mode).toBe("receipt");
  await vi.advanceTimersByTimeAsync(4_000);
  expect(r.view().fraction).toBeCloseTo(0.6, 5);
  r.flow.holdReceipt(true);
  expect(r.view().held).toBe(true);
  await vi.advanceTimersByTimeAsync(30_000);
  expect(r.panel.mode).toBe("receipt");
  r.flow.holdReceipt(false);
  await vi.advanceTimersByTimeAsync(5_900);
  expect(r.panel.mode).toBe("receipt");
  await vi.advanceTimersByTimeAsync(200);
  expect(r.events.at(-1)).toBe("receipt-expire");
  expect(r.panel.mode).toBe("dot");
  expect(r.view()).toMatchObject({ fraction: 1, held: false, filing: null });
});

it("holds a filing back while recording and shows it once that recording's receipt is gone", async () => {
  const r = rig();
  const failed: FilingResult = { text: null, error: "Couldn’t reach the AI — saved to History" };
  r.dispatch("dictate");
  await settle();
  r.flow.filed(failed);
  expect(r.panel.mode).toBe("listening");
  r.dispatch("dictate-stop");
  await settle();
  expect(r.view()).toMatchObject({ transcript: "hello world", filing: null });
  r.dispatch("dismiss");
  // Leaving the receipt showed the held result at once.
  expect(r.panel.mode).toBe("receipt");
  expect(r.view()).toMatchObject({ filing: failed, transcript: null, error: null });

  // A result holding something other than texts shows nothing of it.
  r.dispatch("dismiss");
  r.flow.filed({ text: { html: "<b>x</b>" }, error: 7 } as unknown as FilingResult);
  expect(r.view().filing).toEqual({ text: null });

  // While the panel is off, filings are not shown.
  r.dispatch("dismiss");
  r.panel.enabled = false;
  r.flow.filed({ text: "1 task added." });
  expect(r.panel.mode).toBe("dot");
});

it("turns a showing transcript receipt into the filing's failure, its countdown running on", async () => {
  const r = rig();
  r.dispatch("dictate");
  await settle();
  r.dispatch("dictate-stop");
  await settle();
  await vi.advanceTimersByTimeAsync(3_000);
  r.flow.filed({ text: null, error: "Couldn’t reach the AI — saved to History" });
  expect(r.view().filing?.error).toBe("Couldn’t reach the AI — saved to History");
  expect(r.view().fraction).toBeCloseTo(0.7, 5);
});

it("discards a recording when the page goes away", async () => {
  const r = rig();
  r.dispatch("dictate");
  await settle();
  r.flow.dispose();
  expect(r.adapter.cancel).toHaveBeenCalledTimes(1);
  await vi.advanceTimersByTimeAsync(METER_REFRESH_MS * 3);
  expect(vi.getTimerCount()).toBe(0);
});
