/// <reference types="vitest/config" />
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";

const root = dirname(fileURLToPath(import.meta.url));
const here = (path: string) => resolve(root, path);

// The page-API modules are entries of their own: each is served as one file with its whole
// interface, whichever parts the pages use today. The global-shortcut module is served as
// "index-<hash>.js".
const pageApiModules: Record<string, string> = {
  core: here("platform/core.ts"),
  event: here("platform/event.ts"),
  window: here("platform/window.ts"),
  webviewWindow: here("platform/webviewWindow.ts"),
  index: here("platform/globalShortcut.ts"),
};

// What both pages load: the UI library, the code under shared/ and its sheet, in one shared chunk.
// A package only the panel reaches (the animation libraries) stays in the panel's own script, so
// the main page neither fetches nor compiles it. Style sheets of packages stay with the page that
// imports them (the font faces belong to main).
type ModuleInfoOf = (id: string) => { importers: readonly string[]; dynamicImporters: readonly string[] } | null;

const mainEntry = here("main/main.tsx");

function reachedByMain(id: string, info: ModuleInfoOf): boolean {
  const seen = new Set([id]);
  const queue = [id];
  while (queue.length > 0) {
    const at = queue.pop()!;
    if (at === mainEntry) return true;
    const module = info(at);
    for (const next of [...(module?.importers ?? []), ...(module?.dynamicImporters ?? [])]) {
      if (!seen.has(next)) {
        seen.add(next);
        queue.push(next);
      }
    }
  }
  return false;
}

function sharedChunk(id: string, { getModuleInfo }: { getModuleInfo: ModuleInfoOf }): string | undefined {
  const isSheet = /\.css($|\?)/.test(id);
  if (id.includes("/node_modules/") && !isSheet) return reachedByMain(id, getModuleInfo) ? "ErrorBoundary" : undefined;
  if (id.startsWith("\0") && !isSheet) return "ErrorBoundary"; // bundler helpers
  if (id.startsWith(here("shared") + "/")) return "ErrorBoundary";
  if (id === here("styles/shared.css")) return "ErrorBoundary";
  return undefined;
}

export default defineConfig({
  root,
  base: "/",
  publicDir: here("public"),
  esbuild: { jsx: "automatic" },
  build: {
    outDir: here("dist"),
    emptyOutDir: true,
    target: "es2022",
    assetsInlineLimit: 0,
    // The pages allow no inline script, so no polyfill is injected into them.
    modulePreload: { polyfill: false },
    rollupOptions: {
      input: { main: here("index.html"), panel: here("panel.html"), ...pageApiModules },
      preserveEntrySignatures: "exports-only",
      output: {
        entryFileNames: "assets/[name]-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
        assetFileNames: "assets/[name]-[hash][extname]",
        manualChunks: sharedChunk,
      },
    },
  },
  test: {
    environment: "node", // page tests ask for jsdom in their first line
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**", "dist/**"],
  },
});
