// The main page's one client of the hosted account service (@supabase/supabase-js) and the few
// questions the rest of the page asks of it. The library keeps the sign-in in the web view's local
// storage (under "sb-<first label of the project's host>-auth-token") and renews it itself.
// It is the AI paths' sign-in too (its access token and refresh): signed out while no client exists.
// One `HostedClient` per page, among its services.
import type { SupabaseClient } from "@supabase/supabase-js";
import type { SignInSource } from "../ai/signIn";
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

/** The storage key the library files the sign-in of `projectUrl` under. */
export function signInStorageKey(projectUrl: string): string {
  return `sb-${new URL(projectUrl).hostname.split(".")[0]}-auth-token`;
}

export interface HostedClient extends SignInSource {
  /**
   * Makes the page's client for a project (the built-in one by default), replacing any earlier
   * client. Rejects for an address the library refuses. The library is loaded here, the first time:
   * only a page that syncs or signs in needs it.
   */
  createSyncClient(projectUrl?: string, key?: string): Promise<SupabaseClient>;
  /** Forgets the client: its background renewal stops, and the page counts as signed out. */
  dropSyncClient(): void;
  /** The present client, or null. */
  syncClient(): SupabaseClient | null;
  /**
   * Removes the client's stored sign-in from this device and stops its renewal, whatever the
   * server said: the library keeps the sign-in when its sign-out request fails.
   */
  forgetStoredSignIn(): Promise<void>;
  /**
   * The access token of a sign-in that has not expired: null without a client or sign-in, or when
   * the sign-in's expiry (seconds since the epoch) is not after now. A sign-in without an expiry
   * counts as valid.
   */
  currentAccessToken(now?: number): Promise<string | null>;
  /** Asks the library to renew the sign-in: true when that gave one without error (false without a client). */
  refreshSignIn(): Promise<boolean>;
  /**
   * Whether the client still holds a usable sign-in, renewing it first when it is about to expire
   * (as every request of the library does): "signed-out" when there is none any more (never made,
   * signed out, or its renewal was refused, which makes the library forget it), or the text of a
   * renewal that could not be made this time (no answer, a server failure), the sign-in kept.
   * Without it, the library would send the requests without a sign-in, and the server would answer
   * with a refusal that reads like a fault of the data ("permission denied for table task").
   */
  signInState(): Promise<"signed-in" | "signed-out" | { failure: string }>;
  /** The signed-in user, read from the stored sign-in (no request), or null. */
  currentUser(): Promise<HostedUser | null>;
}

declare module "../services/pageServices" {
  interface PageServices {
    hosted: HostedClient;
  }
}

/** The page's client of the hosted service; `environment` replaces the page's fetch and storage (tests). */
export function createHostedClient(environment: HostedClientEnvironment = {}): HostedClient {
  let client: SupabaseClient | null = null;
  let clientProject: string | null = null;
  const pageStorage = (): SignInStorage | null =>
    environment.storage ?? (typeof localStorage === "undefined" ? null : localStorage);

  const hosted: HostedClient = {
    async createSyncClient(projectUrl = hostedProjectUrl(), key = BUILT_IN_PUBLISHABLE_KEY) {
      const { createClient } = await import("@supabase/supabase-js");
      hosted.dropSyncClient();
      const { fetch, storage } = environment;
      client = createClient(projectUrl, key, {
        ...(fetch ? { global: { fetch } } : {}),
        ...(storage ? { auth: { storage } } : {}),
      });
      clientProject = projectUrl;
      return client;
    },

    dropSyncClient() {
      if (client) void client.auth.dispose();
      client = null;
      clientProject = null;
    },

    syncClient: () => client,

    async forgetStoredSignIn() {
      if (!client || !clientProject) return;
      await client.auth.stopAutoRefresh();
      const storage = pageStorage();
      const key = signInStorageKey(clientProject);
      for (const name of [key, `${key}-code-verifier`, `${key}-user`]) storage?.removeItem(name);
    },

    async currentAccessToken(now = Date.now()) {
      if (!client) return null;
      const { data } = await client.auth.getSession();
      const session = data.session;
      if (!session) return null;
      if (typeof session.expires_at === "number" && session.expires_at * 1000 <= now) return null;
      return session.access_token;
    },

    async refreshSignIn() {
      if (!client) return false;
      const { data, error } = await client.auth.refreshSession();
      return !error && Boolean(data.session);
    },

    async signInState() {
      if (!client) return "signed-out";
      const { data, error } = await client.auth.getSession();
      if (data.session) return "signed-in";
      if (!error) return "signed-out";
      // The library is loaded already: a client exists only once it was.
      const { isAuthRetryableFetchError } = await import("@supabase/supabase-js");
      if (isAuthRetryableFetchError(error)) return { failure: statusFailure(error.status) ?? CANT_REACH_SERVER };
      return "signed-out";
    },

    async currentUser() {
      if (!client) return null;
      const { data } = await client.auth.getSession();
      const user = data.session?.user;
      return user ? { id: user.id, email: user.email ?? null } : null;
    },
  };
  return hosted;
}
