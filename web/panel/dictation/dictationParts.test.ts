import { afterEach, expect, it, vi } from "vitest";
import { smallestModel } from "./adapter";
import { classifyDictationError, dictationErrorText, ModelMissingError, NoDeviceError, NoSpeechError } from "./errors";
import { levelBars, modelSizeText } from "./meter";
import { ReceiptCountdown } from "./receiptCountdown";
import { StubDictationAdapter, type StubOptions } from "./stubAdapter";

it.each<[string, unknown, string, string]>([
  ["a code text", "NO_SPEECH", "NoSpeechError", "Didn’t catch that."],
  ["a code inside an error's message", new Error("failed: NO_MODEL"), "ModelMissingError", "The voice model isn’t installed yet."],
  ["no microphone", "NO_DEVICE", "NoDeviceError", "No microphone available."],
  ["no engine in the build", { message: "ENGINE_MISSING" }, "NoDeviceError", "Dictation isn’t installed in this build."],
  ["speech wins over the other codes", "NO_MODEL NO_SPEECH", "NoSpeechError", "Didn’t catch that."],
  ["a refused second start", "ALREADY_RECORDING", "Error", "That didn’t record. Nothing was saved."],
  ["a failed download", "model download failed: HTTP 404 Not Found", "Error", "That didn’t record. Nothing was saved."],
  ["something that is not an error", 42, "Error", "That didn’t record. Nothing was saved."],
])("%s classifies as %s and reads %j", (_, failure, name, text) => {
  const error = classifyDictationError(failure);
  expect(error.name).toBe(name);
  expect(dictationErrorText(error)).toBe(text);
});

it("keeps the failure's own text in the classified error", () => {
  expect(classifyDictationError(new Error("could not open the microphone: busy")).message).toBe("could not open the microphone: busy");
  expect(classifyDictationError(7).message).toBe("7");
});

it.each<[unknown, number[]]>([
  [0, [0.12, 0.12, 0.12, 0.12, 0.12, 0.12, 0.12, 0.12, 0.12]],
  [1, [0.2, 0.4, 0.6, 0.8, 1, 0.8, 0.6, 0.4, 0.2]],
  [0.5, [0.12, 0.2, 0.3, 0.4, 0.5, 0.4, 0.3, 0.2, 0.12]],
  [7, [0.2, 0.4, 0.6, 0.8, 1, 0.8, 0.6, 0.4, 0.2]],
  [-1, Array(9).fill(0.12)],
  [Number.NaN, Array(9).fill(0.12)],
  [Number.POSITIVE_INFINITY, Array(9).fill(0.12)],
  ["0.5", Array(9).fill(0.12)],
])("levelBars(%j)", (level, bars) => {
  levelBars(level).forEach((height, i) => expect(height).toBeCloseTo(bars[i], 10));
});

it.each<[unknown, string]>([
  [77_691_713, "78 MB"],
  [1_500_000_000, "1.5 GB"],
  [999_499_999, "999 MB"],
  [1_000_000_000, "1.0 GB"],
  [75_000_000, "75 MB"],
  [0, ""],
  [-5, ""],
  [Number.NaN, ""],
  ["78", ""],
])("modelSizeText(%j) is %j", (bytes, text) => {
  expect(modelSizeText(bytes)).toBe(text);
});

it("counts a receipt's ten seconds only while it is not held", () => {
  const c = new ReceiptCountdown(1_000);
  expect(c.left(5_000)).toBe(6_000);
  c.pause(5_000);
  expect(c.left(40_000)).toBe(6_000); // held for 35 s
  c.pause(41_000); // pausing again changes nothing
  c.resume(40_000);
  c.resume(45_000); // resuming again neither
  expect(c.expired(45_999)).toBe(false);
  expect(c.left(46_000)).toBe(0);
  expect(c.expired(50_000)).toBe(true);
});

it("picks the smallest model, the first of equal ones", () => {
  const m = (id: string, bytes: number) => ({ id, label: id, bytes, installed: false });
  expect(smallestModel([m("base", 2), m("tiny", 1), m("tiny2", 1)])?.id).toBe("tiny");
  expect(smallestModel([])).toBeNull();
});

afterEach(() => {
  vi.useRealTimers();
});

it("the preview's stub records, transcribes after its pause, and refuses steps out of order", async () => {
  vi.useFakeTimers();
  const stub = new StubDictationAdapter({ transcript: "call the plumber", delayMs: 500 });
  expect(stub.level()).toBeNull();
  await expect(stub.stop()).rejects.toThrow("NOT_RECORDING");
  await stub.start();
  await expect(stub.start()).rejects.toMatchObject({ name: "DictationStateError" });
  // xorshift32 seeded with 1: 270369, then 67634689.
  expect(stub.level()).toBeCloseTo(270_369 / 4_294_967_295, 15);
  expect(stub.level()).toBeCloseTo(67_634_689 / 4_294_967_295, 15);
  const stopped = stub.stop();
  expect(stub.state).toBe("transcribing");
  await vi.advanceTimersByTimeAsync(500);
  await expect(stopped).resolves.toBe("call the plumber");
  expect(stub.state).toBe("idle");
});

it.each<[string, Partial<StubOptions>, "start" | "stop", new (message: string) => Error]>([
  ["silence", { simulateSilence: true }, "stop", NoSpeechError],
  ["no microphone", { available: false }, "start", NoDeviceError],
  ["no model installed", { models: [{ id: "stub-small", label: "Stub", bytes: 1, installed: false }] }, "start", ModelMissingError],
])("the stub fails with %s", async (_, options, step, kind) => {
  vi.useFakeTimers();
  const stub = new StubDictationAdapter({ ...options, delayMs: 0 });
  if (step === "stop") await stub.start();
  const run = step === "stop" ? stub.stop() : stub.start();
  const caught = run.catch((e: unknown) => e);
  await vi.runAllTimersAsync();
  expect(await caught).toBeInstanceOf(kind);
});

it("the stub installs a model in five steps and then lists it as installed", async () => {
  vi.useFakeTimers();
  const stub = new StubDictationAdapter({ models: [{ id: "stub-small", label: "Stub", bytes: 1, installed: false }], delayMs: 500 });
  const seen: number[] = [];
  const done = stub.installModel("stub-small", (f) => seen.push(f));
  await vi.advanceTimersByTimeAsync(500);
  await done;
  expect(seen).toEqual([0, 0.2, 0.4, 0.6, 0.8, 1]);
  expect((await stub.listModels())[0].installed).toBe(true);
  await expect(stub.installModel("nope", () => {})).rejects.toThrow("unknown model nope");
});
