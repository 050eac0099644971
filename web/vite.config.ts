/// <reference types="vitest/config" />
import { readFileSync } from "node:fs";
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
// A package only one page reaches stays in that page's own script: the animation libraries with
// the panel, the hosted-service library (and what it brings) with the main page, which alone
// syncs. Style sheets of packages stay with the page that imports them (the font faces belong to
// main).
type ModuleInfoOf = (id: string) => { importers: readonly string[]; dynamicImporters: readonly string[] } | null;

const pageEntries = [here("main/main.tsx"), here("panel/panel.tsx")];

/** Whether module `id` is imported, directly or through others, from `entry`. */
function reachedFrom(entry: string, id: string, info: ModuleInfoOf): boolean {
  const seen = new Set([id]);
  const queue = [id];
  while (queue.length > 0) {
    const at = queue.pop()!;
    if (at === entry) return true;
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
  if (id.includes("/node_modules/") && !isSheet)
    return pageEntries.every((entry) => reachedFrom(entry, id, getModuleInfo)) ? "ErrorBoundary" : undefined;
  if (id.startsWith("\0") && !isSheet) return "ErrorBoundary"; // bundler helpers
  if (id.startsWith(here("shared") + "/")) return "ErrorBoundary";
  if (id === here("styles/shared.css")) return "ErrorBoundary";
  return undefined;
}

// Tests see the build's default publishable key, as a build without its own value does: CMake's
// default (the pages get it from CMake through the same VITE_ variable).
function cmakeDefault(name: string): string {
  const found = new RegExp(`set\\(${name} "([^"]*)"`).exec(readFileSync(here("../CMakeLists.txt"), "utf8"));
  if (!found) throw new Error(`no default of ${name} in CMakeLists.txt`);
  return found[1];
}

// Tests see the project's version as the build passes it to the pages.
function projectVersion(): string {
  const found = /project\(yoxel VERSION ([0-9.]+)/.exec(readFileSync(here("../CMakeLists.txt"), "utf8"));
  if (!found) throw new Error("no project version in CMakeLists.txt");
  return found[1];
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
    env: { VITE_YX_HOSTED_PUBLISHABLE_KEY: cmakeDefault("YX_HOSTED_PUBLISHABLE_KEY"), VITE_YX_APP_VERSION: projectVersion() },
    // Set-up hooks start the loopback stand-ins (a Python process making a throwaway certificate):
    // on a loaded machine that took longer than the default 10 s.
    hookTimeout: 60_000,
    // A test's time limit only guards against a hang: tests that do real input/output (the SQL
    // service's own process, loopback TLS servers, an 8 MiB stream) took longer than the default
    // 5 s with the machine loaded at six times its processors. Speed is the bench's to measure.
    testTimeout: 30_000,
    setupFiles: ["test/patientWaits.ts"],
  },
});
