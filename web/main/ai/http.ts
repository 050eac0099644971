// One JSON exchange with an AI service over the page's fetch: a POST with a bearer credential, an
// abort timer that covers the whole exchange, and a body read that stops past 8 MiB so a runaway
// answer cannot fill the page's memory. Nothing here logs: requests carry keys, tokens and prompts.
import { cutText } from "../../shared/cutText";

/** Bytes of a response body read at most. */
export const MAX_BODY_BYTES = 8 * 1024 * 1024;
/** Characters of a failing response's body quoted in an error text. */
export const QUOTED_BODY_CHARS = 500;

export interface Timers {
  setTimeout(fn: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export const realTimers: Timers = {
  setTimeout: (fn, ms) => setTimeout(fn, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/** The exchange ran out of time (our own abort). */
export class ExchangeTimedOut extends Error {
  constructor() {
    super("timed out");
    this.name = "ExchangeTimedOut";
  }
}

export interface Exchange {
  status: number;
  ok: boolean;
  /** The body text (its first 8 MiB when `tooLarge`). */
  body: string;
  /** The body went past 8 MiB; reading stopped there. */
  tooLarge: boolean;
}

export interface ExchangeOptions {
  fetch: typeof fetch;
  timers: Timers;
  timeoutMs: number;
}

async function readCapped(response: Response, cap: number): Promise<{ body: string; tooLarge: boolean }> {
  const declared = Number(response.headers.get("content-length"));
  if (Number.isFinite(declared) && declared > cap) {
    await response.body?.cancel().catch(() => {});
    return { body: "", tooLarge: true };
  }
  if (!response.body) return { body: await response.text(), tooLarge: false };
  const reader = response.body.getReader();
  const chunks: Uint8Array[] = [];
  let total = 0;
  let tooLarge = false;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    if (total + value.byteLength > cap) {
      chunks.push(value.subarray(0, cap - total));
      tooLarge = true;
      await reader.cancel().catch(() => {});
      break;
    }
    chunks.push(value);
    total += value.byteLength;
  }
  const bytes = new Uint8Array(chunks.reduce((n, c) => n + c.byteLength, 0));
  let at = 0;
  for (const c of chunks) {
    bytes.set(c, at);
    at += c.byteLength;
  }
  return { body: new TextDecoder().decode(bytes), tooLarge };
}

/**
 * POSTs `payload` as JSON to `url` with "Bearer <credential>". Resolves with the status and body of
 * any answer; rejects with ExchangeTimedOut when `timeoutMs` passed first, or with the fetch's own
 * error for any other network failure. The timer is cleared in every case.
 */
export async function postJson(url: string, credential: string, payload: unknown, options: ExchangeOptions): Promise<Exchange> {
  const abort = new AbortController();
  const timer = options.timers.setTimeout(() => abort.abort(), options.timeoutMs);
  try {
    const response = await options.fetch(url, {
      method: "POST",
      headers: { Authorization: `Bearer ${credential}`, "Content-Type": "application/json" },
      body: JSON.stringify(payload),
      signal: abort.signal,
    });
    const { body, tooLarge } = await readCapped(response, MAX_BODY_BYTES);
    return { status: response.status, ok: response.ok, body, tooLarge };
  } catch (error) {
    if (abort.signal.aborted) throw new ExchangeTimedOut();
    throw error;
  } finally {
    options.timers.clearTimeout(timer);
  }
}

/** At most 500 characters of a body, for an error text. */
export function quoteBody(body: string): string {
  return body.length > QUOTED_BODY_CHARS ? `${cutText(body, QUOTED_BODY_CHARS)}…` : body;
}

/** `choices[0].message.content` of a chat-completions answer when it is a text, else "". */
export function completionText(answer: unknown): string {
  const choices = (answer as { choices?: unknown } | null)?.choices;
  const first = Array.isArray(choices) ? (choices[0] as { message?: { content?: unknown } } | undefined) : undefined;
  const content = first?.message?.content;
  return typeof content === "string" ? content : "";
}
