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

// What both pages load: the UI and animation libraries, the code under shared/ and its sheet.
// Style sheets of packages stay with the page that imports them (the font faces belong to main),
// and so does the hosted-service library with what it brings: only the main page syncs.
const MAIN_ONLY_PACKAGES = /\/node_modules\/(@supabase\/|iceberg-js\/|tslib\/)/;

function sharedChunk(id: string): string | undefined {
  const isSheet = /\.css($|\?)/.test(id);
  if (MAIN_ONLY_PACKAGES.test(id)) return undefined;
  if (id.includes("/node_modules/") && !isSheet) return "ErrorBoundary";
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
    env: { VITE_YX_HOSTED_PUBLISHABLE_KEY: cmakeDefault("YX_HOSTED_PUBLISHABLE_KEY") },
  },
});
