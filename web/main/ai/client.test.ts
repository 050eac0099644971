// The AI client against the loopback stand-in over real TLS: the two routes, the model order each
// answer leaves, the request shapes, the time-outs (fired by hand while the stand-in holds the
// answer) and the sign-in cases. Clock and timers are the test's.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { until } from "../../test/aiTestBed";
import { ManualTimers } from "../../test/manualTimers";
import { ServiceStandin, type ScriptedAnswer } from "../../test/serviceStandin";
import { ValidationError } from "../data/validation";
import { createAiClient, NO_AI_ACCESS, SESSION_FELL_BACK_NOTE, type AiClient, type AiRequest } from "./client";
import { AiAuthError, AiQuotaError, AiTransientError } from "./errors";
import { COOLDOWN_MS, FREE_MODELS } from "./models";
import type { SignInSource } from "./signIn";

const [m1, m2, m3, m4] = FREE_MODELS.map((m) => m.id);
const KEY = "sk-or-own-key";

let standin: ServiceStandin;
let timers: ManualTimers;
let clock: number;
let notes: string[];
let keyReads: number;

// Starting the stand-in (a Python process with a certificate of its own) takes seconds on a busy machine.
beforeAll(async () => {
  standin = await ServiceStandin.start();
}, 60_000);
afterAll(async () => {
  await standin.stop();
});
beforeEach(async () => {
  await standin.reset();
  timers = new ManualTimers();
  clock = 1_800_000_000_000;
  notes = [];
  keyReads = 0;
});

interface Setup {
  key?: string | null;
  signIn?: SignInSource;
}

function client({ key = KEY, signIn }: Setup = {}): AiClient {
  return createAiClient({
    fetch: standin.fetch,
    getApiKey: async () => {
      keyReads++;
      if (key === null) throw "No matching entry found in secure storage";
      return key;
    },
    signIn: () => signIn ?? { currentAccessToken: () => null, refreshSignIn: async () => false },
    setAiNote: (text) => notes.push(text),
    openRouterBase: () => standin.origin,
    projectUrl: () => standin.origin,
    now: () => clock,
    timers,
  });
}

const json = (request: Partial<AiRequest> = {}): AiRequest => ({ system: "sys", user: "usr", validate: () => {}, maxTokens: 99, tier: "t1", ...request });
const prose = (request: Partial<AiRequest> = {}): AiRequest => json({ prose: true, tier: "transform", ...request });
const ok = (content: unknown): ScriptedAnswer => ({ content });
const models = async () => (await standin.requests()).filter((r) => r.route === "openrouter").map((r) => r.key);

const received = (count: number) => until(async () => (await standin.requests()).length >= count);

describe("own key", () => {
  it("posts the model, token budget, JSON format and both messages with the key as bearer", async () => {
    await standin.scriptOpenRouter(m1, ok('Here:\n```json\n{"tasks":[1]}\n```'));
    expect(await client().requestAi(json())).toBe('{"tasks":[1]}');
    const [request] = await standin.requests();
    expect(request).toMatchObject({ route: "openrouter", authorization: `Bearer ${KEY}`, contentType: "application/json" });
    expect(Object.keys(request.body)).toEqual(["model", "max_tokens", "response_format", "messages"]);
    expect(request.body).toEqual({
      model: m1,
      max_tokens: 99,
      response_format: { type: "json_object" },
      messages: [
        { role: "system", content: "sys" },
        { role: "user", content: "usr" },
      ],
    });
  });

  it("asks for no format in prose and keeps the reply's fences, trimmed", async () => {
    await standin.scriptOpenRouter(m1, ok("  ```md\n# Note\n```  "));
    expect(await client().requestAi(prose())).toBe("```md\n# Note\n```");
    expect(Object.keys((await standin.requests())[0].body)).toEqual(["model", "max_tokens", "messages"]);
  });

  it.each([
    [429, COOLDOWN_MS.rateLimited],
    [400, COOLDOWN_MS.gone],
    [404, COOLDOWN_MS.gone],
    [500, COOLDOWN_MS.unwell],
    [503, COOLDOWN_MS.unwell],
  ])("after %i the next model answers, and the failed one is tried last until its cool-down ends", async (status, pause) => {
    await standin.scriptOpenRouter(m1, { status, raw: "busy" });
    await standin.scriptOpenRouter(m2, ok("fine"));
    const ai = client();
    expect(await ai.requestAi(prose(), "")).toBe("fine");
    expect(await models()).toEqual([m1, m2]);
    clock += pause - 1;
    expect(ai.modelOrder("")).toEqual([m2, m3, m4, m1]);
    clock += 1;
    expect(ai.modelOrder("")).toEqual([m1, m2, m3, m4]);
  });

  it.each([401, 403, 422])("stops at once on %i, a plain error quoting the body", async (status) => {
    await standin.scriptOpenRouter(m1, { status, raw: '{"error":"No auth credentials found"}' });
    const failure = client().requestAi(json());
    await expect(failure).rejects.toThrow(new Error(`OpenRouter ${status}: {"error":"No auth credentials found"}`));
    await expect(failure).rejects.not.toBeInstanceOf(AiTransientError);
    expect(await models()).toEqual([m1]);
  });

  it("quotes at most 500 characters of a failing body, and raises the last model's failure", async () => {
    await standin.scriptOpenRouter(m4, { status: 502, raw: "<html>" + "x".repeat(2_000) });
    const failure = client().requestAi(json(), m4);
    await expect(failure).rejects.toThrow(new AiTransientError(`OpenRouter 502: <html>${"x".repeat(494)}…`, 502));
  });

  it("takes a reply of exactly 262,144 characters and moves on from one character more", async () => {
    await standin.scriptOpenRouter(m1, { content: "x", repeat: 262_145 });
    await standin.scriptOpenRouter(m2, { content: "y", repeat: 262_144 });
    expect(await client().requestAi(prose(), "")).toHaveLength(262_144);
    expect(await models()).toEqual([m1, m2]);
  });

  it.each([
    ["declared", false],
    ["streamed without a length", true],
  ])("stops reading a body past 8 MiB (%s) and tries the next model", async (_, noLength) => {
    await standin.scriptOpenRouter(m3, { bodyBytes: 9 * 1024 * 1024, noLength });
    await standin.scriptOpenRouter(m4, ok("small"));
    const ai = client();
    expect(await ai.requestAi(prose(), m3)).toBe("small");
    await standin.scriptOpenRouter(m4, { bodyBytes: 9 * 1024 * 1024, noLength });
    await expect(ai.requestAi(prose(), m4)).rejects.toThrow(new AiTransientError("OpenRouter returned an oversized response"));
  });

  it.each([
    ["an empty reply", ok(""), new AiTransientError("OpenRouter returned an empty response")],
    ["a reply that is not text", ok({ tasks: [] }), new AiTransientError("OpenRouter returned an empty response")],
    ["a body that is not JSON", { raw: "<html>oops</html>" }, new Error("OpenRouter returned a body that is not JSON")],
  ])("reads %s", async (_, answer, error) => {
    await standin.scriptOpenRouter(m4, answer);
    await expect(client().requestAi(json(), m4)).rejects.toThrow(error);
  });

  it("moves on when the request's own check refuses the reply, without a cool-down", async () => {
    await standin.scriptOpenRouter(m1, ok("not json"));
    await standin.scriptOpenRouter(m2, ok('{"tasks":[{"title":"a"}]}'));
    const ai = client();
    const reply = await ai.structureDump("buy seed", m1);
    expect(reply).toBe('{"tasks":[{"title":"a"}]}');
    expect(ai.modelOrder("")).toEqual([m1, m2, m3, m4]);
  });

  it("a success ends a model's cool-down early", async () => {
    await standin.scriptOpenRouter(m1, { status: 404, raw: "gone" }, ok("back"));
    await standin.scriptOpenRouter(m2, ok("two"));
    for (const m of [m3, m4]) await standin.scriptOpenRouter(m, ok(""));
    const ai = client();
    await ai.requestAi(prose(), "");
    expect(ai.modelOrder(m1)).toEqual([m2, m3, m4, m1]);
    await standin.scriptOpenRouter(m2, ok(""));
    expect(await ai.requestAi(prose(), m1)).toBe("back");
    expect(ai.modelOrder(m1)).toEqual([m1, m2, m3, m4]);
  });

  it("times out after 60 s while the answer is held: transient 408, a minute's cool-down, the next model", async () => {
    await standin.scriptOpenRouter(m1, { hold: true, content: "late" });
    await standin.scriptOpenRouter(m2, ok("on time"));
    const ai = client();
    const pending = ai.requestAi(prose(), "");
    await received(1);
    expect(timers.count(60_000)).toBe(1);
    await timers.fire(60_000);
    expect(await pending).toBe("on time");
    expect(timers.pending.size).toBe(0);
    clock += COOLDOWN_MS.unwell - 1;
    expect(ai.modelOrder("")[3]).toBe(m1);
    await standin.release();
  });
});

describe("signed in", () => {
  const signedIn = (tokens: Array<string | null>, refreshes: boolean[] = []): SignInSource & { refreshed: number } => {
    const source = {
      refreshed: 0,
      currentAccessToken: () => tokens[Math.min(source.refreshed, tokens.length - 1)],
      refreshSignIn: async () => refreshes[source.refreshed++] ?? false,
    };
    return source;
  };

  it("asks the proxy with the token for the tier, never naming a model, and reads no key", async () => {
    const token = await standin.token();
    await standin.scriptProxy("transform", ok("Rewritten."));
    const outcome = await client({ signIn: signedIn([token]) }).rewriteNote("my note", "concise");
    expect(outcome).toEqual({ sent: "my note", rewrite: "Rewritten." });
    const [request] = await standin.requests();
    expect(request).toMatchObject({ route: "proxy", authorized: true, authorization: `Bearer ${token}`, contentType: "application/json" });
    expect(Object.keys(request.body)).toEqual(["tier", "maxTokens", "messages"]);
    expect(request.body).toMatchObject({ tier: "transform", maxTokens: 4096 });
    expect(keyReads).toBe(0);
  });

  it.each([
    ["503 raises, the own key unused", { status: 503, raw: "down" }, new AiTransientError("ai-proxy 503: down")],
    ["429 is the spent allowance", { status: 429, raw: "" }, new AiQuotaError("AI quota reached — resets tomorrow")],
    ["another status is a plain error", { status: 418, raw: "teapot" }, new Error("ai-proxy 418: teapot")],
  ])("%s", async (_, answer, error) => {
    const token = await standin.token();
    await standin.scriptProxy("t1", answer);
    const failure = client({ signIn: signedIn([token]) }).requestAi(json());
    await expect(failure).rejects.toThrow(error);
    await expect(failure).rejects.toBeInstanceOf(error.constructor);
    expect(await models()).toEqual([]);
    expect(keyReads).toBe(0);
  });

  it("refused, then refreshed: asks again with the new token", async () => {
    const [expired, fresh] = [await standin.token(-60), await standin.token()];
    await standin.scriptProxy("t1", ok("[1]"));
    const signIn = signedIn([expired, fresh], [true]);
    expect(await client({ signIn }).requestAi(json())).toBe("[1]");
    expect((await standin.requests()).map((r) => r.authorized)).toEqual([false, true]);
    expect(notes).toEqual([]);
  });

  it("refused and not refreshed: the own key takes over and the AI note says so", async () => {
    await standin.scriptOpenRouter(m1, ok("own"));
    const reply = await client({ signIn: signedIn(["not-a-token"]) }).requestAi(prose());
    expect(reply).toBe("own");
    expect(notes).toEqual([SESSION_FELL_BACK_NOTE]);
    expect((await standin.requests()).map((r) => r.route)).toEqual(["proxy", "openrouter"]);
  });

  it("refused twice without a key: the second refusal is raised", async () => {
    const expired = await standin.token(-60);
    const failure = client({ key: null, signIn: signedIn([expired, expired], [true]) }).requestAi(json());
    await expect(failure).rejects.toThrow(new AiAuthError("Session expired — sign in again to use AI"));
    expect((await standin.requests()).map((r) => r.route)).toEqual(["proxy", "proxy"]);
  });

  it("times out after 60 s without a status", async () => {
    await standin.scriptProxy("t1", { hold: true, content: "late" });
    const pending = client({ signIn: signedIn([await standin.token()]) }).requestAi(json());
    await received(1);
    await timers.fire(60_000);
    await expect(pending).rejects.toThrow(new AiTransientError("ai-proxy request timed out after 60s"));
    await expect(pending).rejects.not.toHaveProperty("status");
    await standin.release();
  });
});

describe("neither sign-in nor key", () => {
  it.each([
    ["no stored key", null],
    ["an empty key", ""],
  ])("with %s every request is refused and nothing is sent", async (_, key) => {
    const ai = client({ key });
    await expect(ai.requestAi(json())).rejects.toThrow(new AiAuthError(NO_AI_ACCESS));
    await expect(ai.scoreTasks([{ id: "a", title: "A", caseId: "tasks", keepPrivate: false }])).rejects.toBeInstanceOf(AiAuthError);
    expect(await standin.requests()).toEqual([]);
  });

  it("refuses a dump past 20,000 characters before anything else", async () => {
    await expect(client().structureDump("x".repeat(20_001), m1)).rejects.toThrow(new ValidationError("dump is too large"));
    expect(keyReads).toBe(0);
    expect(await standin.requests()).toEqual([]);
  });
});

describe("the operations' requests", () => {
  it("structure with the chosen model, score with the default one, each with its budget", async () => {
    await standin.scriptOpenRouter("*", { content: '{"tasks":[{"title":"a"}],"scores":[{"id":"a"}]}', keep: true });
    const ai = client();
    await ai.structureDump("dump", m3);
    await ai.scoreTasks([{ id: "a", title: "A", caseId: "tasks", keepPrivate: false }], []);
    const [structure, score] = await standin.requests();
    expect(structure.body).toMatchObject({ model: m3, max_tokens: 4096, response_format: { type: "json_object" } });
    expect(score.body).toMatchObject({ model: m1, max_tokens: 2048, response_format: { type: "json_object" } });
    expect((score.body.messages as Array<{ content: string }>)[1].content).toBe("a\tA");
  });
});
