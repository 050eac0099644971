// Lint rules of the front end (web/). The packages live in web/node_modules, so they are loaded
// from there: this file sits at the repository root, beside the other tools' settings.
//
// The rule that shapes the code: components (.tsx) reach stored data only through action and store
// modules, never the repositories, the database handle or the SQL page API directly.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";

const fromWeb = createRequire(new URL("./web/package.json", import.meta.url));
const load = async (name) => (await import(pathToFileURL(fromWeb.resolve(name)).href)).default;
const tseslint = await load("typescript-eslint");
const reactHooks = await load("eslint-plugin-react-hooks");

export const STORAGE_IMPORTS = ["**/data/repositories/*", "**/data/db", "**/platform/sql"];

// The program's command names, read from the one module that spells them (`name: "command_name",`
// in its COMMANDS table).
const BRIDGE_NAMES = "web/shared/bridgeNames.ts";
const commandsTable = /export const COMMANDS = \{([^}]*)\}/.exec(
  readFileSync(new URL(`./${BRIDGE_NAMES}`, import.meta.url), "utf8"),
);
if (!commandsTable) throw new Error(`no COMMANDS table in ${BRIDGE_NAMES}`);
export const COMMAND_NAMES = [...commandsTable[1].matchAll(/:\s*"([a-z0-9_]+)"/g)].map((m) => m[1]);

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
    // The pages call a program command by its name in bridgeNames.ts, never a spelling of their own.
    // Tests keep the literal names: they check what reaches the program, whatever the table says.
    files: ["web/**/*.{ts,tsx}"],
    ignores: [BRIDGE_NAMES, "web/**/*.test.{ts,tsx}", "web/test/**", "web/**/*TestBed.{ts,tsx}"],
    rules: {
      "no-restricted-syntax": [
        "error",
        {
          selector: `Literal[value=/^(${COMMAND_NAMES.join("|")})$/]`,
          message: `A program command is named by COMMANDS in ${BRIDGE_NAMES}, not spelled here.`,
        },
      ],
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
