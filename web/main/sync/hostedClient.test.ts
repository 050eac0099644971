// @vitest-environment jsdom
// The page's hosted-service client against the stand-in's sign-in service: the questions the page
// asks of it, the AI paths using its sign-in, and sign-out leaving no sign-in behind.
import { describe, expect, it } from "vitest";
import { createAiClient } from "../ai/client";
import { realTimers } from "../ai/http";
import { accessTokenOf } from "../ai/signIn";
import { askAssistant, ChatAuthError } from "../chat/assistant";
import { EMAIL, PASSWORD, syncTestBed } from "../../test/syncTestBed";
import { signInWithPassword, signOut } from "./authCalls";
import { signInStorageKey } from "./hostedClient";

const bed = syncTestBed();

async function signedIn(): Promise<{ id: string; token: string; refresh: string; expiresAt: number }> {
  const { id } = await bed.standin.accountUser(EMAIL, PASSWORD);
  await bed.services.hosted.createSyncClient(bed.standin.origin);
  await signInWithPassword(bed.services.hosted, EMAIL, PASSWORD);
  const stored = JSON.parse(bed.storage.getItem(signInStorageKey(bed.standin.origin))!);
  return { id, token: stored.access_token, refresh: stored.refresh_token, expiresAt: stored.expires_at };
}

describe("the sign-in's questions", () => {
  it("answers the access token only for a sign-in whose expiry lies after now", async () => {
    expect(await bed.services.hosted.currentAccessToken()).toBeNull();
    await bed.services.hosted.createSyncClient(bed.standin.origin);
    expect([await bed.services.hosted.currentAccessToken(), await bed.services.hosted.currentUser(), await bed.services.hosted.refreshSignIn()]).toEqual([null, null, false]);

    const { id, token, expiresAt } = await signedIn();
    expect(await bed.services.hosted.currentUser()).toEqual({ id, email: EMAIL });
    expect(await bed.services.hosted.currentAccessToken(expiresAt * 1000 - 1)).toBe(token);
    expect(await bed.services.hosted.currentAccessToken(expiresAt * 1000)).toBeNull();
  });

  it("takes a stored sign-in without an expiry as valid", async () => {
    const { token, refresh, id } = await signedIn();
    bed.services.hosted.dropSyncClient();
    bed.storage.setItem(
      signInStorageKey(bed.standin.origin),
      JSON.stringify({ access_token: token, refresh_token: refresh, token_type: "bearer", expires_in: 3600, expires_at: null, user: { id, email: EMAIL } }),
    );
    await bed.services.hosted.createSyncClient(bed.standin.origin);
    expect(await bed.services.hosted.currentAccessToken()).toBe(token);
  });

  it("renews the sign-in through the library, which uses up the old refresh token", async () => {
    const before = await signedIn();
    await new Promise((done) => setTimeout(done, 1100)); // a token minted a second later differs
    expect(await bed.services.hosted.refreshSignIn()).toBe(true);
    const after = await bed.services.hosted.currentAccessToken();
    expect(after).not.toBe(before.token);
    const again = await bed.standin.fetch(`${bed.standin.origin}/auth/v1/token?grant_type=refresh_token`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ refresh_token: before.refresh }),
    });
    expect(again.status).toBe(400);

    await bed.standin.failAuth("refresh", { status: 400, error_code: "refresh_token_not_found", msg: "Invalid Refresh Token: Refresh Token Not Found" });
    expect(await bed.services.hosted.refreshSignIn()).toBe(false);
  });
});

describe("the AI paths use the client's sign-in", () => {
  it("the AI client and the chat send its token; a refused token is renewed once; without a client nothing is sent", async () => {
    const { token } = await signedIn();
    const ai = createAiClient({
      fetch: bed.standin.fetch,
      getApiKey: async () => {
        throw "No matching entry found in secure storage";
      },
      signIn: () => bed.services.hosted,
      setAiNote: () => {},
      openRouterBase: () => bed.standin.origin,
      projectUrl: () => bed.standin.origin,
    });
    await bed.standin.scriptProxy("transform", { status: 401 }, { content: "Rewritten." });
    await new Promise((done) => setTimeout(done, 1100));
    expect((await ai.rewriteNote("rough words", "concise")).rewrite).toBe("Rewritten.");
    const proxied = (await bed.standin.requests()).filter((r) => r.route === "proxy");
    expect(proxied[0].authorization).toBe(`Bearer ${token}`);
    expect(proxied[1].authorization).toBe(`Bearer ${await bed.services.hosted.currentAccessToken()}`);
    expect(proxied[1].authorization).not.toBe(proxied[0].authorization);

    const deps = { fetch: bed.standin.fetch, projectUrl: () => bed.standin.origin, signIn: () => bed.services.hosted, timers: realTimers };
    await bed.standin.scriptProxy("chat", { content: "Start with the letter." });
    const input = { caseName: "Tasks", tasks: [], cases: [], history: [], message: "what first?" };
    expect(await askAssistant(input, deps)).toBe("Start with the letter.");
    expect((await bed.standin.requests()).at(-1)?.authorization).toBe(`Bearer ${await bed.services.hosted.currentAccessToken()}`);

    bed.services.hosted.dropSyncClient();
    const count = (await bed.standin.requests()).length;
    await expect(askAssistant(input, deps)).rejects.toBeInstanceOf(ChatAuthError);
    expect((await bed.standin.requests()).length).toBe(count);
    expect(await accessTokenOf(bed.services.hosted)).toBeNull();
  });
});

describe("signing out", () => {
  it.each([
    ["the server cannot be reached", { drop: true } as const],
    ["the server fails", { status: 500, msg: "Internal Server Error" }],
  ])("leaves no sign-in on the device when %s", async (_, failure) => {
    await signedIn();
    await bed.standin.failAuth("logout", failure);
    await expect(signOut(bed.services.hosted)).rejects.toThrow();
    expect([...bed.storage.items.keys()].filter((k) => k.startsWith("sb-"))).toEqual([]);
    bed.services.hosted.dropSyncClient();
    await bed.services.hosted.createSyncClient(bed.standin.origin);
    expect(await bed.services.hosted.currentUser()).toBeNull();
    expect(await accessTokenOf(bed.services.hosted)).toBeNull();
  });

  it("signs out on the server too when it answers", async () => {
    const { refresh } = await signedIn();
    await signOut(bed.services.hosted);
    expect(bed.storage.items.size).toBe(0);
    const reuse = await bed.standin.fetch(`${bed.standin.origin}/auth/v1/token?grant_type=refresh_token`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ refresh_token: refresh }),
    });
    expect(reuse.status).toBe(400);
  });
});
