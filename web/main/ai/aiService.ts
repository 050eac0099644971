// The main page's AI client, on the page's fetch, the stored key (`get_api_key`), the hosted
// sign-in and the store's AI note; its cool-downs live as long as the page. One per page, among its
// services: the modules that ask the AI are handed it.
import { callProgram, COMMANDS } from "../services/program";
import { useStore } from "../data/store";
import { hostedProjectUrl, openRouterBase } from "../services/addresses";
import { createAiClient, type AiClient } from "./client";
import type { SignInSource } from "./signIn";

declare module "../services/pageServices" {
  interface PageServices {
    ai: AiClient;
  }
}

/** The page's AI client, signing in with `signIn` (the page's hosted-service client). */
export function createPageAiClient(signIn: SignInSource): AiClient {
  return createAiClient({
    fetch: (input, init) => fetch(input, init),
    getApiKey: () => callProgram(COMMANDS.getApiKey),
    signIn: () => signIn,
    setAiNote: (text) => useStore.getState().setAiNote(text),
    openRouterBase,
    projectUrl: hostedProjectUrl,
  });
}
