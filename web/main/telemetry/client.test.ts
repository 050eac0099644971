// The telemetry queue on the program's SQL service, sending over TLS to the loopback stand-in.
// Timers are handed to the client by the test, so "10 s later" is a step the test takes.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { ManualTimers } from "../../test/manualTimers";
import { migratedTestDatabase, type TestDatabase } from "../../test/sqlDatabase";
import type { TelemetryRecord } from "../data/records";
import { buildTelemetryBatch } from "./batch";
import { createTelemetryClient, type TelemetryClient } from "./client";
import { QUEUE_CAP, REQUEST_TIMEOUT_MS, SEND_DELAY_MS, telemetryEndpoint } from "./constants";
import { TelemetryStandin } from "./standinForTests";
import { telemetryStorage } from "./storage";

let standin: TelemetryStandin;
let t: TestDatabase;
let timers: ManualTimers;
let signedIn: boolean | (() => boolean);
let online: boolean;
let clients: TelemetryClient[];

// Starting the stand-in (a Python process with a certificate of its own) takes seconds on a busy machine.
beforeAll(async () => {
  standin = await TelemetryStandin.start();
}, 60_000);
afterAll(async () => {
  await standin.stop();
});
beforeEach(async () => {
  t = await migratedTestDatabase();
  await standin.reset();
  timers = new ManualTimers();
  signedIn = false;
  online = true;
  clients = [];
});
afterEach(async () => {
  for (const c of clients) c.dispose();
  await t.stop();
});

function client(endpoint = standin.endpoint): TelemetryClient {
  const made = createTelemetryClient(
    {
      endpoint,
      platform: "desktop",
      appVersion: "0.8.0",
      storage: telemetryStorage(),
      isSignedIn: () => (typeof signedIn === "function" ? signedIn() : signedIn),
      isOnline: () => online,
    },
    { fetch: standin.fetch, setTimeout: timers.setTimeout, clearTimeout: timers.clearTimeout },
  );
  clients.push(made);
  return made;
}

const queued = async () => (await t.handle.select<{ name: string }>("SELECT name FROM telemetry_outbox ORDER BY queued_at, rowid")).map((r) => r.name);

/** Fires the one pending 10 s send and waits for it to finish. */
async function send(): Promise<void> {
  expect(timers.count(SEND_DELAY_MS)).toBe(1);
  await timers.fire(SEND_DELAY_MS);
}

describe("sending", () => {
  it("sends first_open before app_open in one request 10 s after the first start, then deletes them", async () => {
    const c = client();
    await c.init();
    expect(await queued()).toEqual(["first_open", "app_open"]);
    expect(await standin.received()).toEqual([]);
    await send();
    const [request, ...more] = await standin.received();
    expect(more).toEqual([]);
    expect(request.contentType).toBe("application/json");
    const installId = (await t.handle.select<{ value: string }>("SELECT value FROM settings WHERE key='telemetryInstallId'"))[0].value;
    expect(request.body).toEqual({
      installId,
      platform: "desktop",
      appVersion: "0.8.0",
      signedIn: false,
      events: [
        { eventId: expect.any(String), name: "first_open", props: {}, localHour: new Date().getHours() },
        { eventId: expect.any(String), name: "app_open", props: {}, localHour: new Date().getHours() },
      ],
    });
    expect(await queued()).toEqual([]);

    // The next start of the same installation: the stored id, no first_open.
    const next = client();
    await next.init();
    expect(await queued()).toEqual(["app_open"]);
    await send();
    expect((await standin.received())[1].body.installId).toBe(installId);
  });

  it("sends 30 events as 25, then the other 5 ten seconds after the first request succeeded", async () => {
    const c = client();
    for (let i = 0; i < 30; i++) await c.track("task_created", { source: "manual", count: 1 });
    expect(timers.count(SEND_DELAY_MS)).toBe(1); // a burst does not move the send
    await send();
    expect((await standin.received()).map((r) => r.body.events.length)).toEqual([25]);
    expect(await queued()).toHaveLength(5);
    await send();
    expect((await standin.received()).map((r) => r.body.events.length)).toEqual([25, 5]);
    expect(await queued()).toEqual([]);
    expect(timers.count(SEND_DELAY_MS)).toBe(0);
  });

  it("batches by signed-in value: false, true, false goes out as two requests", async () => {
    const c = client();
    for (const value of [false, true, false]) {
      signedIn = value;
      await c.track(`e-${value}`);
    }
    await send();
    let received = await standin.received();
    expect(received.map((r) => [r.body.signedIn, r.body.events.map((e) => e.name)])).toEqual([[false, ["e-false", "e-false"]]]);
    await send();
    received = await standin.received();
    expect(received[1].body).toMatchObject({ signedIn: true, events: [{ name: "e-true" }] });
  });

  it("keeps the rows on a server error and sends them with the next event", async () => {
    const c = client();
    await standin.answerNext([500]);
    await c.track("app_open");
    await send();
    expect(await queued()).toEqual(["app_open"]);
    expect(timers.count(SEND_DELAY_MS)).toBe(0); // nothing is resent by itself
    await c.track("briefing_shown");
    await send();
    const received = await standin.received();
    expect(received.map((r) => r.body.events.map((e) => e.name))).toEqual([["app_open"], ["app_open", "briefing_shown"]]);
    expect(received[0].body.events[0].eventId).toBe(received[1].body.events[0].eventId);
    expect(await queued()).toEqual([]);
  });

  it("aborts a request after 5 s and keeps its rows", async () => {
    const c = client();
    await c.track("app_open");
    await standin.delayAnswers(1500);
    const sending = timers.fire(SEND_DELAY_MS);
    for (let i = 0; i < 100 && timers.count(REQUEST_TIMEOUT_MS) === 0; i++) await new Promise((r) => setTimeout(r, 10));
    expect(timers.count(REQUEST_TIMEOUT_MS)).toBe(1);
    await timers.fire(REQUEST_TIMEOUT_MS);
    await sending;
    expect(await queued()).toEqual(["app_open"]);
    await standin.delayAnswers(0);
    await c.flush();
    expect(await queued()).toEqual([]);
    expect((await standin.received()).length).toBe(2);
  });

  it("swallows a network failure and a failing signed-in test", async () => {
    const c = client("https://127.0.0.1:1/v1/events");
    signedIn = () => {
      throw new Error("no sync state");
    };
    await expect(c.track("app_open", { x: 1 })).resolves.toBeUndefined();
    const rows = await telemetryStorage().readOldest();
    expect(rows).toMatchObject([{ name: "app_open", props: { x: 1 }, signedIn: false }]);
    await expect(c.flush()).resolves.toBeUndefined();
    expect(await queued()).toEqual(["app_open"]);
  });

  it("makes no request while offline or without an endpoint, and caps the queue at the newest 500", async () => {
    online = false;
    const c = client();
    for (let i = 0; i < QUEUE_CAP + 5; i++) await c.track(`e${i}`);
    await timers.fire(SEND_DELAY_MS);
    const names = await queued();
    expect(names).toHaveLength(QUEUE_CAP);
    expect(names[0]).toBe("e5");
    expect(names.at(-1)).toBe(`e${QUEUE_CAP + 4}`);
    await client("").flush();
    expect(await standin.received()).toEqual([]);
  });

  it("records nothing after dispose and cancels the pending send", async () => {
    const c = client();
    await c.track("app_open");
    c.dispose();
    expect(timers.count(SEND_DELAY_MS)).toBe(0);
    await c.track("briefing_shown");
    await c.flush();
    expect(await queued()).toEqual(["app_open"]);
  });
});

describe("storage and batch", () => {
  it("reads props that are not a JSON object as an empty object and deletes exactly the given ids", async () => {
    const storage = telemetryStorage();
    const rows = ["[1,2]", "not json", '{"screen":"briefing"}'].map((props, i) => [`id${i}`, props, `2026-03-01T09:00:0${i}.000Z`]);
    for (const [id, props, at] of rows)
      await t.handle.execute("INSERT INTO telemetry_outbox (id,name,props,local_hour,signed_in,queued_at) VALUES ($1,'x',$2,9,1,$3)", [id, props, at]);
    const read = await storage.readOldest();
    expect(read.map((r) => r.props)).toEqual([{}, {}, { screen: "briefing" }]);
    expect(read[0]).toMatchObject({ localHour: 9, signedIn: true, queuedAt: "2026-03-01T09:00:00.000Z" });
    await storage.deleteByIds([]);
    await storage.deleteByIds(["id0", "id2", "unknown"]);
    expect((await storage.readOldest()).map((r) => r.id)).toEqual(["id1"]);
  });

  it("builds a batch of the oldest row's signed-in value, skipping the others", () => {
    const row = (id: string, signedIn: boolean): TelemetryRecord => ({ id, name: "n", props: { a: 1 }, localHour: 3, signedIn, queuedAt: "q" });
    const { body, ids } = buildTelemetryBatch("inst", "desktop", "0.8.0", [row("a", true), row("b", false), row("c", true)]);
    expect(ids).toEqual(["a", "c"]);
    expect(body).toEqual({
      installId: "inst", platform: "desktop", appVersion: "0.8.0", signedIn: true,
      events: [{ eventId: "a", name: "n", props: { a: 1 }, localHour: 3 }, { eventId: "c", name: "n", props: { a: 1 }, localHour: 3 }],
    });
    expect(buildTelemetryBatch("inst", "desktop", "0.8.0", []).body).toMatchObject({ signedIn: false, events: [] });
  });

  it("adds the events path to the built-in address", () => {
    expect(telemetryEndpoint("https://telemetry.example")).toBe("https://telemetry.example/v1/events");
    expect(telemetryEndpoint("https://telemetry.example/")).toBe("https://telemetry.example/v1/events");
    expect(telemetryEndpoint("https://127.0.0.1:4443/v1/events")).toBe("https://127.0.0.1:4443/v1/events");
    expect(telemetryEndpoint("")).toBe("");
  });
});
