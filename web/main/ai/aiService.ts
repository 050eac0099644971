// The main page's one AI client, on the page's fetch, the stored key (`get_api_key`), the hosted
// sign-in and the store's AI note. The cool-downs live as long as the page. Callers use the
// functions below; tests install a client of their own with `installAiClient`.
import { callProgram, COMMANDS } from "../services/program";
import type { Case } from "../data/records";
import { useStore } from "../data/store";
import { hostedProjectUrl, openRouterBase } from "../services/addresses";
import { createAiClient, type AiClient, type AiRequest, type RewriteOutcome } from "./client";
import type { ScoringTask } from "./prompts";
import { signInSource } from "./signIn";

let client: AiClient | null = null;

function pageClient(): AiClient {
  client ??= createAiClient({
    fetch: (input, init) => fetch(input, init),
    getApiKey: () => callProgram(COMMANDS.getApiKey),
    signIn: signInSource,
    setAiNote: (text) => useStore.getState().setAiNote(text),
    openRouterBase,
    projectUrl: hostedProjectUrl,
  });
  return client;
}

/** Makes `replacement` the page's client (tests); null goes back to the page's own. */
export function installAiClient(replacement: AiClient | null): void {
  client = replacement;
}

/** See `AiClient.requestAi`. */
export const requestAi = (request: AiRequest, preferredModel?: string): Promise<string> => pageClient().requestAi(request, preferredModel);

/** A brain-dump structured by the AI: JSON text with `tasks`, for `parseStructuredTasks`. */
export const structureDump = (dump: string, model: string): Promise<string> => pageClient().structureDump(dump, model);

/** Scores for the tasks (private ones are never sent): JSON text with `scores`, for `parseScores`. */
export const scoreTasks = (tasks: readonly ScoringTask[], cases?: readonly Case[]): Promise<string> => pageClient().scoreTasks(tasks, cases);

/**
 * A note rewritten in a style. The outcome carries the text that was sent: a rewrite may arrive
 * after the user changed the note, and must then not replace the newer text.
 */
export const rewriteNote = (text: string, style: string): Promise<RewriteOutcome> => pageClient().rewriteNote(text, style);
