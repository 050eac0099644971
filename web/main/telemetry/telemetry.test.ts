// @vitest-environment jsdom
// The page's telemetry on the program's SQL service: what it holds until its client starts, and
// which completions it marks as following a brief.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { migratedTestDatabase, type TestDatabase } from "../../test/sqlDatabase";
import { POST_BRIEFING_WINDOW_MS } from "./constants";
import { createTelemetry, type Telemetry } from "./telemetry";

let t: TestDatabase;
let made: Telemetry[];
let now: number;
beforeEach(async () => {
  t = await migratedTestDatabase();
  made = [];
  now = Date.UTC(2026, 2, 10, 9);
});
afterEach(async () => {
  made.forEach((telemetry) => telemetry.stop());
  await t.stop();
});

/** A telemetry of its own, on this test's clock, not started yet. */
function telemetry(): Telemetry {
  const fresh = createTelemetry();
  made.push(fresh);
  return fresh;
}
const start = (page: Telemetry) => page.start("", { now: () => new Date(now) });
const queued = async () =>
  (await t.handle.select<{ name: string; props: string }>("SELECT name, props FROM telemetry_outbox ORDER BY queued_at, rowid")).map(
    (r) => [r.name, JSON.parse(r.props)],
  );

describe("telemetry", () => {
  it("records nothing before it starts; once asked to hold, records what came meanwhile after its own events, in order", async () => {
    const page = telemetry();
    await page.track("before_any_hold");
    page.holdEventsUntilStart();
    await page.track("first", { n: 1 });
    await page.track("second");
    expect(await queued()).toEqual([]);
    await start(page);
    expect((await queued()).map(([name]) => name)).toEqual(["first_open", "app_open", "first", "second"]);
    expect((await queued())[2]).toEqual(["first", { n: 1 }]);
  });

  it.each([
    ["at once", 0, [["task_completed", { source: "post-briefing" }]]],
    ["a minute after", POST_BRIEFING_WINDOW_MS, [["task_completed", { source: "post-briefing" }]]],
    ["just past the minute", POST_BRIEFING_WINDOW_MS + 1, [["task_completed", {}]]],
  ])("marks a completion %s the brief was shown as it says", async (_, later, want) => {
    const page = telemetry();
    await start(page);
    await page.trackBriefingShown();
    now += later;
    await page.trackTaskCompleted();
    expect((await queued()).slice(3)).toEqual(want);
  });

  it("keeps its own brief time: a completion in another page's telemetry, with no brief shown there, is not marked", async () => {
    const [first, second] = [telemetry(), telemetry()];
    await start(first);
    await start(second);
    await first.trackBriefingShown();
    await second.trackTaskCompleted();
    const shownAndCompleted = (await queued()).filter(([name]) => name === "briefing_shown" || name === "task_completed");
    expect(shownAndCompleted).toEqual([
      ["briefing_shown", {}],
      ["task_completed", {}],
    ]);
  });
});
