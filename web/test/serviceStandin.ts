// Test-only: the loopback HTTPS stand-in of the AI service and the hosted project
// (tools/service-standin) as a child process, with a fetch that trusts its certificate and the
// control calls the tests use. `origin` stands in for every built-in service address.
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { spawnStandin, StandinClient } from "./standinProcess";

const SCRIPT = resolve(dirname(fileURLToPath(import.meta.url)), "../../tools/service-standin/standin.py");

/** One scripted answer (see tools/service-standin/ai_routes.py). */
export interface ScriptedAnswer {
  status?: number;
  content?: unknown;
  repeat?: number;
  raw?: string;
  bodyBytes?: number;
  noLength?: boolean;
  hold?: boolean;
  keep?: boolean;
}

/** One request the stand-in received on a service route. */
export interface RecordedRequest {
  route: "openrouter" | "proxy" | string;
  /** The model (OpenRouter) or tier (proxy) asked for. */
  key: string | null;
  authorization: string | null;
  contentType: string | null;
  body: Record<string, unknown>;
  /** Proxy requests: whether the bearer token was accepted. */
  authorized?: boolean;
}

export class ServiceStandin extends StandinClient {
  static async start(): Promise<ServiceStandin> {
    return new ServiceStandin(await spawnStandin(SCRIPT));
  }

  /** Queues answers for OpenRouter requests of `model` ("*": any model without its own). */
  async scriptOpenRouter(model: string, ...answers: ScriptedAnswer[]): Promise<void> {
    await this.control("POST", "/control/script", { route: "openrouter", key: model, answers });
  }
  /** Queues answers for AI proxy requests of `tier` ("*": any tier without its own). */
  async scriptProxy(tier: string, ...answers: ScriptedAnswer[]): Promise<void> {
    await this.control("POST", "/control/script", { route: "proxy", key: tier, answers });
  }
  /** Lets every held answer go. */
  async release(): Promise<void> {
    await this.control("POST", "/control/release", {});
  }
  /** A signed access token expiring in `expiresIn` seconds (negative: expired already). */
  async token(expiresIn = 3600, sub = "user-1"): Promise<string> {
    return ((await this.control("POST", "/control/token", { expiresIn, sub })) as { token: string }).token;
  }
  requests(): Promise<RecordedRequest[]> {
    return this.control("GET", "/control/requests") as Promise<RecordedRequest[]>;
  }
  async reset(): Promise<void> {
    await this.control("POST", "/control/reset", {});
  }
}

/** A chat-completions content holding the given tasks as a structuring reply. */
export const tasksReply = (...titles: string[]): string =>
  JSON.stringify({ tasks: titles.map((title) => ({ title, category: "other", urgency: 40, importance: 50, calendarBound: false, dueAt: null, notes: "" })) });
