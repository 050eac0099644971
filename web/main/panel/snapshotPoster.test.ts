import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { createSnapshotPoster } from "./snapshotPoster";

let state: number;
let builds: number;
let sent: Array<[number, number]>;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
  vi.setSystemTime(0);
  state = 0;
  builds = 0;
  sent = [];
});
afterEach(() => vi.useRealTimers());

const poster = () =>
  createSnapshotPoster(
    () => {
      builds++;
      return { state };
    },
    (payload) => void sent.push([Date.now(), payload.state]),
  );

it("posts the first change in the next task and merges the changes of the next 50 ms into one trailing post", async () => {
  const p = poster();
  state = 1;
  p.request();
  p.request();
  expect(sent).toEqual([]);
  await vi.advanceTimersByTimeAsync(0);
  expect(sent).toEqual([[0, 1]]);
  for (let t = 1; t <= 120; t++) {
    state = t + 1;
    p.request();
    await vi.advanceTimersByTimeAsync(1);
  }
  await vi.advanceTimersByTimeAsync(100);
  // 120 changes over 120 ms: one post per 50 ms window, and the last state goes out.
  expect(sent).toEqual([
    [0, 1],
    [50, 51],
    [100, 101],
    [150, 121],
  ]);
  expect(builds).toBe(4);
});

it("skips a payload equal to the last one sent, except to answer the panel", async () => {
  const p = poster();
  p.postNow();
  p.request();
  await vi.advanceTimersByTimeAsync(60);
  expect(sent).toEqual([[0, 0]]);
  p.postNow();
  expect(sent).toEqual([
    [0, 0],
    [60, 0],
  ]);
});

it("answers at once and drops a pending post that would only repeat it", async () => {
  const p = poster();
  state = 5;
  p.request();
  p.postNow();
  await vi.advanceTimersByTimeAsync(100);
  expect(sent).toEqual([[0, 5]]);
  p.stop();
  state = 6;
  p.request();
  await vi.advanceTimersByTimeAsync(100);
  expect(sent).toEqual([[0, 5]]);
});

it("posts an equal payload again after a post that failed", async () => {
  let fail = true;
  const p = createSnapshotPoster(
    () => ({ state }),
    async (payload) => {
      sent.push([Date.now(), payload.state]);
      if (fail) throw "the bus is gone";
    },
  );
  p.postNow();
  await vi.advanceTimersByTimeAsync(0);
  fail = false;
  p.request();
  await vi.advanceTimersByTimeAsync(60);
  p.request();
  await vi.advanceTimersByTimeAsync(60);
  expect(sent).toEqual([
    [0, 0],
    [50, 0],
  ]);
});
