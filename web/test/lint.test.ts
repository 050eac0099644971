// The repository's lint rules run with the front-end tests, so CI enforces them: the whole front
// end must pass, and the rule that keeps storage out of components must really refuse.
import { ESLint } from "eslint";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

const REPO = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const eslint = new ESLint({ cwd: REPO, overrideConfigFile: join(REPO, "eslint.config.js") });

const problems = (results: ESLint.LintResult[]) =>
  results.flatMap((r) => r.messages.map((m) => `${r.filePath.slice(REPO.length + 1)}:${m.line} ${m.ruleId ?? ""} ${m.message}`));

describe("lint", () => {
  it("the front end passes every rule", async () => {
    expect(problems(await eslint.lintFiles(["web"]))).toEqual([]);
  }, 180_000); // the whole tree: on a loaded machine a run took longer than a minute

  it.each([
    ["a component importing a repository", "web/main/shell/Example.tsx", 'import { loadTasks } from "../data/repositories/tasks";', true],
    ["a component importing the database handle", "web/main/shell/Example.tsx", 'import { database } from "../data/db";', true],
    ["a component importing the SQL page API", "web/main/shell/Example.tsx", 'import { Database } from "../../platform/sql";', true],
    ["a component importing an action module", "web/main/shell/Example.tsx", 'import { loadListsOnce } from "../data/lists";', false],
    ["an action module importing a repository", "web/main/shell/example.ts", 'import { loadTasks } from "../data/repositories/tasks";', false],
  ])("%s (refused: %s)", async (_, file, line, refused) => {
    const [result] = await eslint.lintText(`${line}\nexport const used = [typeof ${line.match(/\{ (\w+) \}/)![1]}];\n`, {
      filePath: join(REPO, file),
    });
    expect(result.messages.some((m) => m.ruleId === "no-restricted-imports")).toBe(refused);
  });

  it.each([
    ["a command called by its own spelling", "web/main/shell/example.ts", 'invoke("get_api_key");', true],
    ["a command chosen between two spellings", "web/panel/example.ts", 'invoke(on ? "autostart_enable" : "autostart_disable");', true],
    ["a command's spelling kept in a constant", "web/main/shell/Example.tsx", 'const name = "panel_hide"; invoke(name);', true],
    ["a command called by its name in the table", "web/main/shell/example.ts", "callProgram(COMMANDS.getApiKey);", false],
    ["a test checking what reached the program", "web/main/shell/example.test.ts", 'expect(calls).toContain("panel_hide");', false],
    ["a text that only contains a command's spelling", "web/main/shell/example.ts", 'log("no panel_hide today");', false],
  ])("%s (refused: %s)", async (_, file, code, refused) => {
    const [result] = await eslint.lintText(`${code}\n`, { filePath: join(REPO, file) });
    expect(result.messages.some((m) => m.ruleId === "no-restricted-syntax")).toBe(refused);
  });
});
