import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { installFakeBridge, removeFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { LEVEL_POLL_MS, NativeDictationAdapter } from "./nativeAdapter";

let bridge: FakeBridge;
const calls = (cmd: string) => bridge.calls.filter((c) => c.cmd === cmd);
const fail = (text: string) => () => {
  throw text;
};

beforeEach(async () => {
  await import("../../platform/core");
  await import("../../platform/event");
  bridge = installFakeBridge("panel");
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
  removeFakeBridge();
});

it("polls the level every 50 ms only while recording; a level that is not a finite number reads 0", async () => {
  const adapter = new NativeDictationAdapter();
  const levels: unknown[] = [0.5, Number.NaN, "loud", 0.25];
  bridge.reply("dictation_level", () => {
    const next = levels.shift();
    if (next === undefined) throw "dictation state is poisoned";
    return next;
  });
  bridge.reply("dictation_stop", () => ({ text: " hello world ", duration_ms: 3000 }));
  expect(adapter.level()).toBeNull();
  await adapter.start();
  expect(calls("dictation_start")[0].args).toEqual({ language: null });
  const seen: Array<number | null> = [];
  for (let i = 0; i < 5; i++) {
    await vi.advanceTimersByTimeAsync(LEVEL_POLL_MS);
    seen.push(adapter.level());
  }
  // The failed fifth poll keeps 0 as well.
  expect(seen).toEqual([0.5, 0, 0, 0.25, 0]);
  await expect(adapter.stop()).resolves.toBe(" hello world ");
  expect(adapter.level()).toBeNull();
  await vi.advanceTimersByTimeAsync(LEVEL_POLL_MS * 4);
  expect(calls("dictation_level")).toHaveLength(5);
});

it("hands back failures classified, and a cancel never fails", async () => {
  const adapter = new NativeDictationAdapter();
  bridge.reply("dictation_start", fail("NO_MODEL"));
  await expect(adapter.start()).rejects.toMatchObject({ name: "ModelMissingError", message: "NO_MODEL" });
  bridge.reply("dictation_stop", fail("NOT_RECORDING"));
  await expect(adapter.stop()).rejects.toMatchObject({ name: "Error", message: "NOT_RECORDING" });
  bridge.reply("dictation_available", fail("no audio host"));
  await expect(adapter.isAvailable()).resolves.toBe(false);
  bridge.reply("dictation_cancel", fail("dictation state is poisoned"));
  await expect(adapter.cancel()).resolves.toBeUndefined();
  bridge.reply("dictation_models", () => [{ id: "tiny", label: "Tiny", bytes: 5, installed: true, file: "x" }]);
  await expect(adapter.listModels()).resolves.toEqual([{ id: "tiny", label: "Tiny", bytes: 5, installed: true }]);
});

it.each([
  ["succeeds", () => null, [0.25, 1]],
  ["fails", fail("the downloaded model failed its integrity check"), [0.25]],
])("listens for its model's progress only while an install runs, and when it %s", async (_, install, progress) => {
  const adapter = new NativeDictationAdapter();
  let handler = 0;
  bridge.reply("plugin:event|listen", (args) => {
    handler = (args as { handler: number }).handler;
    return 7;
  });
  bridge.reply("dictation_install_model", (args) => {
    bridge.deliver(handler, { event: "vl://dictation-download", id: 7, payload: { id: "base", fraction: 0.9 } });
    bridge.deliver(handler, { event: "vl://dictation-download", id: 7, payload: { id: "tiny", fraction: 0.25 } });
    expect(args).toEqual({ id: "tiny" });
    return install();
  });
  const seen: number[] = [];
  const done = adapter.installModel("tiny", (f) => seen.push(f));
  if (progress.length === 1) await expect(done).rejects.toThrow("integrity check");
  else await done;
  expect(seen).toEqual(progress);
  expect(calls("plugin:event|listen")[0].args).toMatchObject({ event: "vl://dictation-download" });
  expect(calls("plugin:event|unlisten")).toHaveLength(1);
  expect(bridge.isRegistered(handler)).toBe(false);
});
