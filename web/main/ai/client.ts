// The AI client: every AI request of the main window except the chat assistant's answers. A
// request goes to the hosted account's AI proxy when there is a valid sign-in, else (or when the
// sign-in cannot be renewed) to OpenRouter with the user's own key, trying the free models in
// order and putting models that just failed last for a while.
import { LIMITS } from "../data/limits";
import type { Case } from "../data/records";
import { AiAuthError, AiQuotaError, AiTransientError } from "./errors";
import { ExchangeTimedOut, completionText, postJson, quoteBody, realTimers, type Exchange, type Timers } from "./http";
import { cooldownFor, DEFAULT_MODEL, modelOrder } from "./models";
import { buildRewritePrompt, buildScoringPrompt, buildStructuringPrompt, type ScoringTask } from "./prompts";
import { stripCodeFence, validateRewriteReply, validateScoringReply, validateStructuringReply } from "./replies";
import { accessTokenOf, refreshOf, type SignInSource } from "./signIn";

export const AI_REQUEST_TIMEOUT_MS = 60_000;
export const OPENROUTER_PATH = "/api/v1/chat/completions";
export const AI_PROXY_PATH = "/functions/v1/ai-proxy";

export const NO_AI_ACCESS = "Sign in (Settings → Sync) or add your own OpenRouter key to enable AI";
export const SESSION_FELL_BACK_NOTE =
  "Your session expired — this AI run used your own OpenRouter key. Sign in again in Settings to use your account.";

/** One request as the operations below build it. */
export interface AiRequest {
  system: string;
  user: string;
  /** Raises AiTransientError when the cleaned reply is unusable. */
  validate: (text: string) => void;
  maxTokens: number;
  /** The proxy's tier: "t1" or "transform" ("chat" belongs to the chat's own call). */
  tier: string;
  /** A free-text reply (trimmed only) rather than JSON (fences removed). */
  prose?: boolean;
}

/** A rewrite, with the text that was sent: the caller stores it only while the note still holds that text. */
export interface RewriteOutcome {
  sent: string;
  rewrite: string;
}

export interface AiClientDeps {
  fetch: typeof fetch;
  /** The user's own OpenRouter key; a rejection counts as no key. */
  getApiKey: () => Promise<string>;
  /** The hosted account's sign-in, asked afresh per request. */
  signIn: () => SignInSource;
  setAiNote: (text: string) => void;
  openRouterBase: () => string;
  projectUrl: () => string;
  now?: () => number;
  timers?: Timers;
}

export interface AiClient {
  /** Runs one request; the cleaned reply, or AiQuotaError, AiAuthError, AiTransientError or a plain error. */
  requestAi(request: AiRequest, preferredModel?: string): Promise<string>;
  /** A brain-dump as JSON text with `tasks` (read it with `parseStructuredTasks`); ValidationError past 20,000 characters. */
  structureDump(dump: string, model: string): Promise<string>;
  /** Scores for the tasks the AI may see, as JSON text with `scores` (read it with `parseScores`). */
  scoreTasks(tasks: readonly ScoringTask[], cases?: readonly Case[]): Promise<string>;
  /** The note rewritten in `style` ("concise", "professional" or "casual"). */
  rewriteNote(text: string, style: string): Promise<RewriteOutcome>;
  /** One exchange with the proxy. */
  callAiProxy(token: string, request: AiRequest): Promise<string>;
  /** One exchange with OpenRouter for one model. */
  callOpenRouter(key: string, request: AiRequest, model: string): Promise<string>;
  /** The models the own-key route tries for `preferred`, now. */
  modelOrder(preferred: string): string[];
}

const TRANSIENT_OPENROUTER = (status: number) => status === 429 || status === 400 || status === 404 || (status >= 500 && status <= 599);

export function createAiClient(deps: AiClientDeps): AiClient {
  const now = deps.now ?? (() => Date.now());
  const timers = deps.timers ?? realTimers;
  /** Model id -> until when (ms since the epoch) it is tried last. Lives as long as the page. */
  const cooldowns = new Map<string, number>();

  async function exchange(url: string, credential: string, payload: unknown, timedOut: () => Error): Promise<Exchange> {
    try {
      return await postJson(url, credential, payload, { fetch: deps.fetch, timers, timeoutMs: AI_REQUEST_TIMEOUT_MS });
    } catch (error) {
      throw error instanceof ExchangeTimedOut ? timedOut() : error;
    }
  }

  /** Reply extraction, size checks, cleaning and the request's own check. */
  function readReply(service: string, answer: Exchange, request: AiRequest): string {
    if (answer.tooLarge) throw new AiTransientError(`${service} returned an oversized response`);
    let parsed: unknown;
    try {
      parsed = JSON.parse(answer.body);
    } catch {
      throw new Error(`${service} returned a body that is not JSON`);
    }
    const text = completionText(parsed);
    if (text === "") throw new AiTransientError(`${service} returned an empty response`);
    if (text.length > LIMITS.aiAnswer) throw new AiTransientError(`${service} returned an oversized response`);
    const clean = request.prose ? text.trim() : stripCodeFence(text);
    request.validate(clean);
    return clean;
  }

  async function callOpenRouter(key: string, request: AiRequest, model: string): Promise<string> {
    const payload: Record<string, unknown> = { model, max_tokens: request.maxTokens };
    if (!request.prose) payload.response_format = { type: "json_object" };
    payload.messages = [
      { role: "system", content: request.system },
      { role: "user", content: request.user },
    ];
    const answer = await exchange(
      deps.openRouterBase() + OPENROUTER_PATH,
      key,
      payload,
      () => new AiTransientError("OpenRouter request timed out after 60s", 408),
    );
    if (!answer.ok) {
      const text = `OpenRouter ${answer.status}: ${quoteBody(answer.body)}`;
      throw TRANSIENT_OPENROUTER(answer.status) ? new AiTransientError(text, answer.status) : new Error(text);
    }
    return readReply("OpenRouter", answer, request);
  }

  async function callAiProxy(token: string, request: AiRequest): Promise<string> {
    const payload = {
      tier: request.tier,
      maxTokens: request.maxTokens,
      messages: [
        { role: "system", content: request.system },
        { role: "user", content: request.user },
      ],
    };
    const answer = await exchange(deps.projectUrl() + AI_PROXY_PATH, token, payload, () => new AiTransientError("ai-proxy request timed out after 60s"));
    if (answer.status === 429) throw new AiQuotaError("AI quota reached — resets tomorrow");
    if (answer.status === 401) throw new AiAuthError("Session expired — sign in again to use AI");
    if (!answer.ok) {
      const text = `ai-proxy ${answer.status}: ${quoteBody(answer.body)}`;
      throw answer.status >= 500 && answer.status <= 599 ? new AiTransientError(text) : new Error(text);
    }
    return readReply("ai-proxy", answer, request);
  }

  async function ownKey(): Promise<string> {
    try {
      const key = await deps.getApiKey();
      return typeof key === "string" ? key : "";
    } catch {
      return "";
    }
  }

  async function viaOwnKey(key: string, request: AiRequest, preferred: string): Promise<string> {
    const order = modelOrder(preferred, cooldowns, now());
    for (let i = 0; ; i++) {
      const model = order[i];
      try {
        const reply = await callOpenRouter(key, request, model);
        cooldowns.delete(model);
        return reply;
      } catch (error) {
        if (!(error instanceof AiTransientError)) throw error;
        const pause = cooldownFor(error.status);
        if (pause !== null) cooldowns.set(model, now() + pause);
        if (i === order.length - 1) throw error;
      }
    }
  }

  /** The proxy with `token`: its reply, or the authentication failure when it refused the token. */
  async function viaProxy(token: string, request: AiRequest): Promise<{ reply: string } | { refused: AiAuthError }> {
    try {
      return { reply: await callAiProxy(token, request) };
    } catch (error) {
      if (error instanceof AiAuthError) return { refused: error };
      throw error;
    }
  }

  async function requestAi(request: AiRequest, preferredModel: string = DEFAULT_MODEL): Promise<string> {
    const signIn = deps.signIn();
    const token = await accessTokenOf(signIn);
    if (!token) {
      const key = await ownKey();
      if (!key) throw new AiAuthError(NO_AI_ACCESS);
      return await viaOwnKey(key, request, preferredModel);
    }
    let outcome = await viaProxy(token, request);
    if ("reply" in outcome) return outcome.reply;
    if (await refreshOf(signIn)) {
      const renewed = await accessTokenOf(signIn);
      if (renewed) {
        outcome = await viaProxy(renewed, request);
        if ("reply" in outcome) return outcome.reply;
      }
    }
    const key = await ownKey();
    if (!key) throw outcome.refused;
    deps.setAiNote(SESSION_FELL_BACK_NOTE);
    return await viaOwnKey(key, request, preferredModel);
  }

  return {
    requestAi,
    callAiProxy,
    callOpenRouter,
    modelOrder: (preferred) => modelOrder(preferred, cooldowns, now()),
    async structureDump(dump, model) {
      const prompt = buildStructuringPrompt(dump);
      return await requestAi({ ...prompt, validate: validateStructuringReply, maxTokens: 4096, tier: "t1" }, model);
    },
    async scoreTasks(tasks, cases) {
      const prompt = buildScoringPrompt(tasks, cases);
      return await requestAi({ ...prompt, validate: validateScoringReply, maxTokens: 2048, tier: "t1" }, DEFAULT_MODEL);
    },
    async rewriteNote(text, style) {
      const prompt = buildRewritePrompt(text, style);
      const rewrite = await requestAi(
        { ...prompt, validate: validateRewriteReply, maxTokens: 4096, tier: "transform", prose: true },
        DEFAULT_MODEL,
      );
      return { sent: text, rewrite };
    },
  };
}
