// Whether a hosted project's address and client key may be used by this program: an HTTPS address
// without credentials, and a publishable key or an anonymous client token (never a server secret).

/** The vendor's prefix of publishable client keys. */
export const PUBLISHABLE_KEY_PREFIX = "sb_publishable_";

export type ProjectCheck = { ok: true; host: string } | { ok: false; reason: string };

const TOKEN_PART = /^[A-Za-z0-9_-]+$/;
const BASE64URL = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

/** The bytes of base64url text as one character each; null when it is not base64url. */
function decodeBase64Url(text: string): string | null {
  if (text.length % 4 === 1) return null;
  let bits = 0;
  let buffer = 0;
  let out = "";
  for (const ch of text) {
    const value = BASE64URL.indexOf(ch);
    if (value < 0) return null;
    buffer = (buffer << 6) | value;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += String.fromCharCode((buffer >> bits) & 0xff);
    }
  }
  return out;
}

export function checkProjectSettings(address: string, key: string): ProjectCheck {
  let url: URL;
  try {
    url = new URL(address.trim());
  } catch {
    return { ok: false, reason: "Enter a valid Supabase project URL." };
  }
  if (!url.host) return { ok: false, reason: "The Supabase project URL must include a host." };
  if (url.username || url.password) return { ok: false, reason: "The Supabase project URL must not contain credentials." };
  if (url.protocol !== "https:") return { ok: false, reason: "Use an HTTPS Supabase project URL." };
  const trimmedKey = key.trim();
  if (trimmedKey.startsWith(PUBLISHABLE_KEY_PREFIX)) return { ok: true, host: url.host };
  const parts = trimmedKey.split(".");
  if (parts.length !== 3 || parts.some((p) => !TOKEN_PART.test(p))) {
    return { ok: false, reason: "Unrecognized Supabase publishable key format." };
  }
  let payload: unknown;
  try {
    const text = decodeBase64Url(parts[1]);
    if (text === null) throw new Error("not base64url");
    payload = JSON.parse(text);
  } catch {
    return { ok: false, reason: "The Supabase key has an unreadable JWT payload." };
  }
  const role = typeof payload === "object" && payload !== null ? (payload as { role?: unknown }).role : undefined;
  if (role === "anon") return { ok: true, host: url.host };
  if (role === "service_role") return { ok: false, reason: "This is a server secret key — never put it in an app." };
  return { ok: false, reason: "This key is not an anonymous client key." };
}
