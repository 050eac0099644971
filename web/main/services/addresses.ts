// The built-in addresses of the internet services the main page talks to. They are build-time
// settings (CMake passes them to Vite), so a test build can point them elsewhere. The test-only
// executable may also hand the pages one origin (through the injected bridge metadata) that stands
// in for all of them; the shipped program never sets it.

/** The AI service's public API host (OpenRouter): CMake's YX_OPENROUTER_HOST. */
export const BUILT_IN_OPENROUTER_HOST: string = import.meta.env?.VITE_YX_OPENROUTER_HOST ?? "";
/** The hosted account project: CMake's YX_HOSTED_PROJECT_URL and YX_HOSTED_PUBLISHABLE_KEY. */
export const BUILT_IN_PROJECT_URL: string = import.meta.env?.VITE_YX_HOSTED_PROJECT_URL ?? "";
export const BUILT_IN_PUBLISHABLE_KEY: string = import.meta.env?.VITE_YX_HOSTED_PUBLISHABLE_KEY ?? "";

/** The origin the test executable put in place of the built-in addresses, or null. */
export function testServiceOrigin(): string | null {
  const origin = globalThis.__YX_INTERNALS__?.metadata?.serviceOrigin;
  return typeof origin === "string" && origin !== "" ? origin : null;
}

const withoutTrailingSlash = (address: string): string => address.replace(/\/+$/, "");

/** Base address of the AI service's API (paths such as "/api/v1/chat/completions" follow it). */
export function openRouterBase(): string {
  return withoutTrailingSlash(testServiceOrigin() ?? BUILT_IN_OPENROUTER_HOST);
}

/** The hosted project's address (the AI proxy and the account service live under it). */
export function hostedProjectUrl(): string {
  return withoutTrailingSlash(testServiceOrigin() ?? BUILT_IN_PROJECT_URL);
}

/**
 * The hosted account whose owner sees the statistics page: CMake's YX_OWNER_ACCOUNT_ID, read when
 * asked; empty when the build names none.
 */
export const ownerAccountId = (): string => import.meta.env?.VITE_YX_OWNER_ACCOUNT_ID ?? "";
