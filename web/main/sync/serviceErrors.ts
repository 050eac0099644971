// What a failed request to the hosted service tells the user. The library says little that a
// person can use: the sign-in calls turn a 5xx into "{}" (the text of a Response object), the
// table calls into the server's raw body, and a network failure into the web view's own words
// ("Load failed" in WebKit, "Failed to fetch" in Chromium, "fetch failed" in Node). Those become
// one of two sentences; every other failure keeps the service's own text.

export const CANT_REACH_SERVER = "Can't reach the server — you're still local-first; try again later.";
export const SERVER_PROBLEM = "The server had a problem. Try again later.";
/** The sign-in is gone for good (its renewal was refused): the user must sign in again. */
export const SESSION_LOST = "Session lost — sign in again.";

/** Words of the network failures of the web views and the library (compared in lower case). */
const NETWORK_HINTS = ["failed to fetch", "network", "fetch failed", "timed out", "load failed"];

/** Whether an error's text says the server could not be reached. */
export function readsAsNetworkFailure(text: string): boolean {
  const lower = text.toLowerCase();
  return NETWORK_HINTS.some((hint) => lower.includes(hint));
}

/** A table call's answer as the library gives it: status 0 when no answer came at all. */
export interface TableAnswer {
  error: { message?: unknown } | null;
  status: number;
}

/**
 * The error a failed table call raises: "Can't reach the server ..." when no answer came, "The
 * server had a problem ..." for a 5xx, else "<context>: <the service's message>".
 */
export function tableFailure(context: string, answer: TableAnswer): Error {
  if (answer.status === 0) return new Error(CANT_REACH_SERVER);
  if (answer.status >= 500) return new Error(SERVER_PROBLEM);
  const message = answer.error?.message;
  return new Error(`${context}: ${typeof message === "string" ? message : String(message)}`);
}

/**
 * The sentence for a sign-in call's failure that carries an HTTP status (the library's retryable
 * fetch error): 0 is no answer at all, a 5xx a server failure; null for anything else.
 */
export function statusFailure(status: unknown): string | null {
  if (status === 0) return CANT_REACH_SERVER;
  if (typeof status === "number" && status >= 500) return SERVER_PROBLEM;
  return null;
}
