// The sign-in calls of the account flows, through the page's client. Each raises the user's text
// for a failure (see friendlyAuthError), and "Sync is not configured (no Supabase client)."
// without a client. Passwords and tokens go to the library only: never to a log or a message.
import type { AuthError, SupabaseClient } from "@supabase/supabase-js";
import { friendlyAuthError } from "./authErrors";
import { forgetStoredSignIn, syncClient } from "./hostedClient";

export const NOT_CONFIGURED = "Sync is not configured (no Supabase client).";

function configured(): SupabaseClient {
  const client = syncClient();
  if (!client) throw new Error(NOT_CONFIGURED);
  return client;
}

async function call(operation: (client: SupabaseClient) => Promise<{ error: AuthError | null }>): Promise<void> {
  const { error } = await operation(configured());
  if (error) throw new Error(friendlyAuthError(error));
}

/** E-mails a one-time code (the account is made when there is none). */
export const sendCode = (email: string): Promise<void> => call((c) => c.auth.signInWithOtp({ email }));

export const verifyCode = (email: string, token: string): Promise<void> =>
  call((c) => c.auth.verifyOtp({ email, token, type: "email" }));

export const signInWithPassword = (email: string, password: string): Promise<void> =>
  call((c) => c.auth.signInWithPassword({ email, password }));

export const createAccount = (email: string, password: string): Promise<void> => call((c) => c.auth.signUp({ email, password }));

/**
 * Signs out. When the server cannot be told (no network, a server error), the library would keep
 * the sign-in stored on this device; it is removed here before the failure is raised, so a later
 * client does not come back signed in.
 */
export async function signOut(): Promise<void> {
  const client = configured();
  const { error } = await client.auth.signOut();
  if (error) {
    await forgetStoredSignIn();
    throw new Error(friendlyAuthError(error));
  }
}
