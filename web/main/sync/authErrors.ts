// What a failed sign-in call tells the user.

const NETWORK_HINTS = ["failed to fetch", "network", "fetch failed", "timed out"];

/** The user's text for a sign-in call's error (also written to the console, tagged "[auth]"). */
export function friendlyAuthError(error: unknown): string {
  const text =
    typeof error === "object" && error !== null && typeof (error as { message?: unknown }).message === "string"
      ? (error as { message: string }).message
      : String(error);
  console.warn("[auth]", text);
  const lower = text.toLowerCase();
  if (lower.includes("invalid login credentials")) return "Email or password doesn't match.";
  if (lower.includes("already registered") || lower.includes("already been registered")) {
    return "That email already has an account — try signing in.";
  }
  if (lower.includes("password should be")) {
    return "Password too weak — password" + text.slice(text.search(/password/i) + "password".length);
  }
  if (NETWORK_HINTS.some((hint) => lower.includes(hint))) return "Can't reach the server — you're still local-first; try again later.";
  if (lower.includes("rate limit")) return "Too many attempts — wait a minute and try again.";
  return text;
}
