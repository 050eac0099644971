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
  route: "openrouter" | "proxy" | "auth" | "rest" | string;
  /** The model (OpenRouter) or tier (proxy) asked for. */
  key: string | null;
  authorization: string | null;
  contentType: string | null;
  body: Record<string, unknown>;
  /** Proxy requests: whether the bearer token was accepted. */
  authorized?: boolean;
  /** Account routes: the method, and for the table API the raw query text and Prefer header. */
  method?: string;
  query?: string;
  prefer?: string | null;
  apikey?: string | null;
}

/** A sign-in as the hosted service answers it. */
export interface StandinSession {
  access_token: string;
  refresh_token: string;
  expires_at: number;
  user: { id: string; email: string };
}

/** A failure scripted for the next request of an auth route. */
export type AuthFailure = { drop: true } | { status: number; error_code?: string; msg?: string };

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
  /** The account routes' switches: "down" (every auth and table request loses its connection), the access tokens' lifetime, REST requests to hold. */
  async account(settings: { down?: boolean; accessTokenTtl?: number; holdRest?: number }): Promise<void> {
    await this.control("POST", "/control/account", settings);
  }
  /** The next request of an auth route ("otp", "verify", "password", "refresh", "signup", "logout", "user") fails so. */
  async failAuth(route: string, failure: AuthFailure): Promise<void> {
    await this.control("POST", "/control/account/fail", { route, ...failure });
  }
  /** The next table API request gets this answer, as from a gateway in front of the service (or loses its connection). */
  async failRest(failure: { status: number; body?: string } | { drop: true }): Promise<void> {
    await this.control("POST", "/control/account/fail", { route: "rest", ...failure });
  }
  /** The last one-time code "e-mailed" to the address. */
  async otp(email: string): Promise<string | null> {
    return ((await this.control("GET", `/control/account/otp?email=${encodeURIComponent(email)}`)) as { code: string | null }).code;
  }
  /** Makes (or finds) an account and signs it in, as another device of that account would. */
  async accountUser(email: string, password?: string): Promise<{ id: string; session: StandinSession }> {
    return (await this.control("POST", "/control/account/user", { email, password })) as { id: string; session: StandinSession };
  }
  /** Runs SQL on the hosted tables as their owner (no row-level security); answers the rows. */
  async sql<T = Record<string, unknown>>(sql: string, params: unknown[] = []): Promise<T[]> {
    return (await this.control("POST", "/control/account/sql", { sql, params })) as T[];
  }
  /** How many answers are held back now. */
  async held(): Promise<number> {
    return ((await this.control("GET", "/control/held")) as { held: number }).held;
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
