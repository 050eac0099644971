// The hosted account's sign-in as the AI paths need it: the access token of a sign-in that has not
// expired, and a refresh. The hosted-service client provides both once an account is connected;
// until it installs itself here, the page counts as signed out.

export interface SignInSource {
  /** The access token of a sign-in whose expiry lies in the future; null without one. */
  currentAccessToken(): string | null | Promise<string | null>;
  /** Asks for a fresh sign-in; true when that gave one without error. */
  refreshSignIn(): Promise<boolean>;
}

export const SIGNED_OUT: SignInSource = Object.freeze({
  currentAccessToken: () => null,
  refreshSignIn: async () => false,
});

let source: SignInSource = SIGNED_OUT;

/** Installs the hosted-service client's sign-in (null: signed out again). */
export function setSignInSource(next: SignInSource | null): void {
  source = next ?? SIGNED_OUT;
}

export function signInSource(): SignInSource {
  return source;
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
