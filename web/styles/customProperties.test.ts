// A sheet that reads a custom property nobody defines gets the fallback, or nothing, in every skin,
// and nothing says so: the browser drops the declaration quietly. Every property the front end
// reads must be defined by a sheet or set by the code.
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

const WEB = resolve(dirname(fileURLToPath(import.meta.url)), "..");

interface Source {
  file: string;
  text: string;
}

function sources(folder: string): Source[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return entry.name === "node_modules" || entry.name === "dist" ? [] : sources(path);
    if (!/\.(css|tsx?)$/.test(entry.name) || /\.test\.tsx?$/.test(entry.name)) return [];
    return [{ file: relative(WEB, path), text: readFileSync(path, "utf8") }];
  });
}

const withoutComments = (text: string) => text.replace(/\/\*[\s\S]*?\*\//g, "");

/** The custom properties read (`var(--x`) and not defined anywhere, as "name in file". */
function undefinedProperties(files: Source[]): string[] {
  const defined = new Set<string>();
  const read: Array<[string, string]> = [];
  for (const { file, text } of files) {
    const code = withoutComments(text);
    // Sheets define with "--x:"; the code sets them through style objects ("--x": …) or setProperty.
    const definitions = file.endsWith(".css")
      ? code.matchAll(/(--[\w-]+)\s*:/g)
      : code.matchAll(/["'`](--[\w-]+)["'`]\s*[:,]|setProperty\(\s*["'`](--[\w-]+)/g);
    for (const m of definitions) defined.add(m[1] ?? m[2]);
    for (const m of code.matchAll(/var\(\s*(--[\w-]+)/g)) read.push([m[1], file]);
  }
  return [...new Set(read.filter(([name]) => !defined.has(name)).map(([name, file]) => `${name} in ${file}`))];
}

describe("custom properties", () => {
  it("every one the front end reads is defined", () => {
    expect(undefinedProperties(sources(WEB))).toEqual([]);
  });

  it.each([
    ["a sheet reading what no sheet defines", [{ file: "a.css", text: ".a { color: var(--vl-nowhere, #fff); }" }], ["--vl-nowhere in a.css"]],
    ["a property defined only in a comment", [{ file: "a.css", text: "/* --vl-x: 1 */ .a { width: var(--vl-x); }" }], ["--vl-x in a.css"]],
    ["a property defined by another sheet", [{ file: "t.css", text: ":root { --vl-x: 1px; }" }, { file: "a.css", text: ".a { width: var(--vl-x); }" }], []],
    ["a property the code sets", [{ file: "A.tsx", text: 'const s = { "--g-w": "3px" };' }, { file: "a.css", text: ".a { width: var(--g-w); }" }], []],
  ])("finds %s", (_, files, expected) => {
    expect(undefinedProperties(files)).toEqual(expected);
  });
});
