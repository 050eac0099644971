// Lint rules of the front end (web/). The packages live in web/node_modules, so they are loaded
// from there: this file sits at the repository root, beside the other tools' settings.
//
// The rule that shapes the code: components (.tsx) reach stored data only through action and store
// modules, never the repositories, the database handle or the SQL page API directly.
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";

const fromWeb = createRequire(new URL("./web/package.json", import.meta.url));
const load = async (name) => (await import(pathToFileURL(fromWeb.resolve(name)).href)).default;
const tseslint = await load("typescript-eslint");
const reactHooks = await load("eslint-plugin-react-hooks");

export const STORAGE_IMPORTS = ["**/data/repositories/*", "**/data/db", "**/platform/sql"];

export default tseslint.config(
  { ignores: ["web/node_modules/**", "web/dist/**", "build/**", "**/*.js", "**/*.mjs", "**/*.cjs"] },
  {
    files: ["web/**/*.{ts,tsx}"],
    extends: [tseslint.configs.base],
    plugins: { "react-hooks": reactHooks },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
    },
  },
  {
    files: ["web/**/*.tsx"],
    ignores: ["web/**/*.test.tsx"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            {
              group: STORAGE_IMPORTS,
              message: "Components reach stored data through action and store modules, not the repositories.",
            },
          ],
        },
      ],
    },
  },
);
