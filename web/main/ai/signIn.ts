// The hosted account's sign-in as the AI paths need it: the access token of a sign-in that has not
// expired, and a refresh. The page's hosted-service client is the source (signed out while it has no
// client); the AI services are handed it when the page's services are built.

export interface SignInSource {
  /** The access token of a sign-in whose expiry lies in the future; null without one. */
  currentAccessToken(): string | null | Promise<string | null>;
  /** Asks for a fresh sign-in; true when that gave one without error. */
  refreshSignIn(): Promise<boolean>;
}

/** The token, or null; a failing lookup counts as no sign-in. */
export async function accessTokenOf(from: SignInSource): Promise<string | null> {
  try {
    return (await from.currentAccessToken()) || null;
  } catch {
    return null;
  }
}

/** Whether a refresh gave a sign-in; a failing refresh counts as none. */
export async function refreshOf(from: SignInSource): Promise<boolean> {
  try {
    return (await from.refreshSignIn()) === true;
  } catch {
    return false;
  }
}
