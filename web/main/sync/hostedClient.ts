// The main page's one client of the hosted account service (@supabase/supabase-js) and the few
// questions the rest of the page asks of it. The library keeps the sign-in in the web view's local
// storage (under "sb-<first label of the project's host>-auth-token") and renews it itself.
// While a client exists it is the AI paths' sign-in (its access token and refresh).
import type { SupabaseClient } from "@supabase/supabase-js";
import { setSignInSource } from "../ai/signIn";
import { BUILT_IN_PUBLISHABLE_KEY, hostedProjectUrl } from "../services/addresses";
import { CANT_REACH_SERVER, statusFailure } from "./serviceErrors";

/** The key-value storage the library keeps its sign-in in (the page's local storage). */
export interface SignInStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

/** What tests hand the library in place of the page's: a fetch that trusts a stand-in, a storage. */
export interface HostedClientEnvironment {
  fetch?: typeof fetch;
  storage?: SignInStorage;
}

export interface HostedUser {
  id: string;
  email: string | null;
}

let environment: HostedClientEnvironment = {};
let client: SupabaseClient | null = null;
let clientProject: string | null = null;

/** Tests only: the fetch and storage of clients made from now on ({}: the page's own). */
export function setHostedClientEnvironment(next: HostedClientEnvironment): void {
  environment = next;
}

function pageStorage(): SignInStorage | null {
  return environment.storage ?? (typeof localStorage === "undefined" ? null : localStorage);
}

/** The storage key the library files the sign-in of `projectUrl` under. */
export function signInStorageKey(projectUrl: string): string {
  return `sb-${new URL(projectUrl).hostname.split(".")[0]}-auth-token`;
}

/**
 * Makes the page's client for a project (the built-in one by default), replacing any earlier
 * client. Rejects for an address the library refuses. The library is loaded here, the first time:
 * only a page that syncs or signs in needs it.
 */
export async function createSyncClient(projectUrl: string = hostedProjectUrl(), key: string = BUILT_IN_PUBLISHABLE_KEY): Promise<SupabaseClient> {
  const { createClient } = await import("@supabase/supabase-js");
  dropSyncClient();
  const { fetch, storage } = environment;
  client = createClient(projectUrl, key, {
    ...(fetch ? { global: { fetch } } : {}),
    ...(storage ? { auth: { storage } } : {}),
  });
  clientProject = projectUrl;
  setSignInSource({ currentAccessToken: () => currentAccessToken(), refreshSignIn });
  return client;
}

/** Forgets the client: its background renewal stops, and the page counts as signed out. */
export function dropSyncClient(): void {
  if (client) void client.auth.dispose();
  client = null;
  clientProject = null;
  setSignInSource(null);
}

/** The present client, or null. */
export function syncClient(): SupabaseClient | null {
  return client;
}

/**
 * Removes the client's stored sign-in from this device and stops its renewal, whatever the
 * server said: the library keeps the sign-in when its sign-out request fails.
 */
export async function forgetStoredSignIn(): Promise<void> {
  if (!client || !clientProject) return;
  await client.auth.stopAutoRefresh();
  const storage = pageStorage();
  const key = signInStorageKey(clientProject);
  for (const name of [key, `${key}-code-verifier`, `${key}-user`]) storage?.removeItem(name);
}

/**
 * The access token of a sign-in that has not expired: null without a client or sign-in, or when
 * the sign-in's expiry (seconds since the epoch) is not after now. A sign-in without an expiry
 * counts as valid.
 */
export async function currentAccessToken(now: number = Date.now()): Promise<string | null> {
  if (!client) return null;
  const { data } = await client.auth.getSession();
  const session = data.session;
  if (!session) return null;
  if (typeof session.expires_at === "number" && session.expires_at * 1000 <= now) return null;
  return session.access_token;
}

/** Asks the library to renew the sign-in: true when that gave one without error. */
export async function refreshSignIn(): Promise<boolean> {
  if (!client) return false;
  const { data, error } = await client.auth.refreshSession();
  return !error && Boolean(data.session);
}

/**
 * Whether the client still holds a usable sign-in, renewing it first when it is about to expire
 * (as every request of the library does): "signed-out" when there is none any more (never made,
 * signed out, or its renewal was refused, which makes the library forget it), or the text of a
 * renewal that could not be made this time (no answer, a server failure), the sign-in kept.
 * Without it, the library would send the requests without a sign-in, and the server would answer
 * with a refusal that reads like a fault of the data ("permission denied for table task").
 */
export async function signInState(): Promise<"signed-in" | "signed-out" | { failure: string }> {
  if (!client) return "signed-out";
  const { data, error } = await client.auth.getSession();
  if (data.session) return "signed-in";
  if (!error) return "signed-out";
  // The library is loaded already: a client exists only once it was.
  const { isAuthRetryableFetchError } = await import("@supabase/supabase-js");
  if (isAuthRetryableFetchError(error)) return { failure: statusFailure(error.status) ?? CANT_REACH_SERVER };
  return "signed-out";
}

/** The signed-in user, read from the stored sign-in (no request), or null. */
export async function currentUser(): Promise<HostedUser | null> {
  if (!client) return null;
  const { data } = await client.auth.getSession();
  const user = data.session?.user;
  return user ? { id: user.id, email: user.email ?? null } : null;
}
