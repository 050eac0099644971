// The sign-in calls of the account flows, through the page's hosted client. Each raises the user's text
// for a failure (see friendlyAuthError), and "Sync is not configured (no Supabase client)."
// without a client. Passwords and tokens go to the library only: never to a log or a message.
import type { AuthError, SupabaseClient } from "@supabase/supabase-js";
import { friendlyAuthError } from "./authErrors";
import type { HostedClient } from "./hostedClient";

export const NOT_CONFIGURED = "Sync is not configured (no Supabase client).";

function configured(hosted: HostedClient): SupabaseClient {
  const client = hosted.syncClient();
  if (!client) throw new Error(NOT_CONFIGURED);
  return client;
}

async function call(hosted: HostedClient, operation: (client: SupabaseClient) => Promise<{ error: AuthError | null }>): Promise<void> {
  const { error } = await operation(configured(hosted));
  if (error) throw new Error(friendlyAuthError(error));
}

/** E-mails a one-time code (the account is made when there is none). */
export const sendCode = (hosted: HostedClient, email: string): Promise<void> => call(hosted, (c) => c.auth.signInWithOtp({ email }));

export const verifyCode = (hosted: HostedClient, email: string, token: string): Promise<void> =>
  call(hosted, (c) => c.auth.verifyOtp({ email, token, type: "email" }));

export const signInWithPassword = (hosted: HostedClient, email: string, password: string): Promise<void> =>
  call(hosted, (c) => c.auth.signInWithPassword({ email, password }));

export const createAccount = (hosted: HostedClient, email: string, password: string): Promise<void> =>
  call(hosted, (c) => c.auth.signUp({ email, password }));

/**
 * Signs out. When the server cannot be told (no network, a server error), the library would keep
 * the sign-in stored on this device; it is removed here before the failure is raised, so a later
 * client does not come back signed in.
 */
export async function signOut(hosted: HostedClient): Promise<void> {
  const client = configured(hosted);
  const { error } = await client.auth.signOut();
  if (error) {
    await hosted.forgetStoredSignIn();
    throw new Error(friendlyAuthError(error));
  }
}
