// The chat assistant's answers: only through the hosted account's AI proxy, on its "chat" tier,
// never with the user's own key. Without a sign-in the chat says so and makes no request.
import { ExchangeTimedOut, completionText, postJson, realTimers, type Timers } from "../ai/http";
import { buildChatPrompt, isPrivateCaseName, type DigestTask } from "../ai/prompts";
import { accessTokenOf, refreshOf, type SignInSource } from "../ai/signIn";
import { AI_PROXY_PATH } from "../ai/client";
import { LIMITS } from "../data/limits";
import type { Case, ChatMessage } from "../data/records";
import { hostedProjectUrl } from "../services/addresses";
import { cutText } from "../../shared/cutText";

export const CHAT_TIMEOUT_MS = 45_000;
export const CHAT_MAX_TOKENS = 400;
/** How many of the latest messages the assistant sees. */
export const CHAT_HISTORY_SIZE = 10;

export class ChatQuotaError extends Error {
  constructor(message = "You have used this week’s messages.") {
    super(message);
    this.name = "ChatQuotaError";
  }
}

export class ChatAuthError extends Error {
  constructor(message = "Sign in to talk to Yoxel.") {
    super(message);
    this.name = "ChatAuthError";
  }
}

export interface AssistantDeps {
  fetch: typeof fetch;
  projectUrl: () => string;
  signIn: () => SignInSource;
  timers: Timers;
}

/** The page's assistant, among its services. */
export interface Assistant {
  /** See `askAssistant`. */
  ask(input: AskInput): Promise<string>;
}

declare module "../services/pageServices" {
  interface PageServices {
    assistant: Assistant;
  }
}

/** What the page's own assistant goes through: the page's fetch, the hosted project, `signIn`. */
export const pageAssistantDeps = (signIn: SignInSource): AssistantDeps => ({
  fetch: (input, init) => fetch(input, init),
  projectUrl: hostedProjectUrl,
  signIn: () => signIn,
  timers: realTimers,
});

export function createAssistant(deps: AssistantDeps): Assistant {
  return { ask: (input) => askAssistant(input, deps) };
}

export type HistoryMessage = Pick<ChatMessage, "role" | "body" | "taskIds">;

interface ProxyMessage {
  role: "system" | "user" | "assistant";
  content: string;
}

/** The last 10 messages, then those with a blank body left out; the user's stay "user", the rest "assistant". */
export function chatHistoryMessages(history: readonly HistoryMessage[]): ProxyMessage[] {
  return history
    .slice(-CHAT_HISTORY_SIZE)
    .filter((m) => m.body.trim() !== "")
    .map((m) => ({ role: m.role === "user" ? "user" : "assistant", content: m.body }));
}

/** One exchange with the proxy's chat tier: the trimmed answer, cut to 262,144 characters. */
export async function callChatProxy(token: string, messages: readonly ProxyMessage[], deps: AssistantDeps): Promise<string> {
  let answer;
  try {
    answer = await postJson(
      deps.projectUrl() + AI_PROXY_PATH,
      token,
      { tier: "chat", maxTokens: CHAT_MAX_TOKENS, messages },
      { fetch: deps.fetch, timers: deps.timers, timeoutMs: CHAT_TIMEOUT_MS },
    );
  } catch (error) {
    throw error instanceof ExchangeTimedOut ? new Error("Yoxel took too long to answer.") : error;
  }
  if (answer.status === 429) throw new ChatQuotaError();
  if (answer.status === 401) throw new ChatAuthError();
  if (!answer.ok) throw new Error(`ai-proxy ${answer.status}`);
  if (answer.tooLarge) throw new Error("ai-proxy returned an oversized response");
  let parsed: unknown;
  try {
    parsed = JSON.parse(answer.body);
  } catch {
    throw new Error("ai-proxy returned a body that is not JSON");
  }
  const text = completionText(parsed).trim();
  if (text === "") throw new Error("empty reply");
  return cutText(text, LIMITS.aiAnswer);
}

export interface AskInput {
  /** The case's name as shown to the assistant: "" for a private case, "your list" for a missing one. */
  caseName: string;
  tasks: readonly DigestTask[];
  cases: readonly Case[];
  /** The case's messages, ending with the question itself. */
  history: readonly HistoryMessage[];
  message: string;
}

/**
 * The assistant's answer to `message`. ChatAuthError without a sign-in (nothing is sent) or when
 * the proxy refuses the token and a refresh does not help; ChatQuotaError when the allowance is
 * spent; a plain error otherwise. For a private case neither its name nor its tasks are sent,
 * nor the assistant's receipts in its history (they name tasks and the case).
 */
export async function askAssistant(input: AskInput, deps: AssistantDeps): Promise<string> {
  const signIn = deps.signIn();
  const token = await accessTokenOf(signIn);
  if (!token) throw new ChatAuthError();
  const hidden = isPrivateCaseName(input.caseName, input.cases);
  const history = hidden ? input.history.filter((m) => m.taskIds.length === 0) : input.history;
  const messages: ProxyMessage[] = [
    { role: "system", content: buildChatPrompt(input.caseName, input.tasks, input.cases) },
    ...chatHistoryMessages(history),
    { role: "user", content: input.message },
  ];
  try {
    return await callChatProxy(token, messages, deps);
  } catch (error) {
    if (!(error instanceof ChatAuthError) || !(await refreshOf(signIn))) throw error;
    const renewed = await accessTokenOf(signIn);
    if (!renewed) throw error;
    return await callChatProxy(renewed, messages, deps);
  }
}
