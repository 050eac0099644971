// What a failed sign-in call tells the user.
import { CANT_REACH_SERVER, readsAsNetworkFailure, statusFailure } from "./serviceErrors";

/**
 * The user's text for a sign-in call's error (also written to the console, tagged "[auth]"). The
 * library's retryable fetch errors carry a status: no answer or a 5xx read as such whatever
 * their text ("Load failed", "{}").
 */
export function friendlyAuthError(error: unknown): string {
  const text =
    typeof error === "object" && error !== null && typeof (error as { message?: unknown }).message === "string"
      ? (error as { message: string }).message
      : String(error);
  console.warn("[auth]", text);
  if (typeof error === "object" && error !== null && (error as { name?: unknown }).name === "AuthRetryableFetchError") {
    const plain = statusFailure((error as { status?: unknown }).status);
    if (plain) return plain;
  }
  const lower = text.toLowerCase();
  if (lower.includes("invalid login credentials")) return "Email or password doesn't match.";
  if (lower.includes("already registered") || lower.includes("already been registered")) {
    return "That email already has an account — try signing in.";
  }
  if (lower.includes("password should be")) {
    return "Password too weak — password" + text.slice(text.search(/password/i) + "password".length);
  }
  if (readsAsNetworkFailure(text)) return CANT_REACH_SERVER;
  if (lower.includes("rate limit")) return "Too many attempts — wait a minute and try again.";
  return text;
}
