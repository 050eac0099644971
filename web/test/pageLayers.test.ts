// The pages' layer check on the tree, and on small trees of its own that show it catching each kind
// of fault.
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { checkLayers, importsOf, readPages, type LayerTable } from "./pageLayers";

const WEB = resolve(dirname(fileURLToPath(import.meta.url)), "..");

const TABLE: LayerTable = {
  tiers: [["shared"], ["main/data"], ["main/ui", "main/dates"], ["main/tasks"], ["main/shell"], ["main/."], ["panel"]],
  pages: ["main", "panel"],
  knownCycles: [["main/tasks/a.ts", "main/tasks/b.ts"]],
};

/** A tree where the known cycle is there and nothing is wrong; each case changes one module. */
const SOUND: Record<string, string> = {
  "shared/names.ts": "export const A = 1;",
  "main/data/store.ts": 'import { A } from "../../shared/names";',
  "main/data/repositories/tasks.ts": 'import { A } from "../store";',
  "main/ui/Button.tsx": 'import { x } from "../data/store";\nimport "./button.css";\nimport { useState } from "react";',
  "main/dates/days.ts": "export const day = 1;",
  "main/tasks/a.ts": 'import { b } from "./b";\nimport type { Store } from "../data/store";',
  "main/tasks/b.ts": 'export { a } from "./a";',
  "main/shell/Root.tsx": 'import { a } from "../tasks/a";\nconst lazy = () => import("../ui/Button");',
  "main/main.tsx": 'import { Root } from "./shell/Root";',
  "panel/panel.tsx": 'import { A } from "../shared/names";',
  "panel/brief/Card.tsx": 'import { panel } from "../panel";',
};
const tree = (changes: Record<string, string | null>) => {
  const modules = new Map(Object.entries({ ...SOUND, ...changes }));
  for (const [path, source] of Object.entries(changes)) if (source === null) modules.delete(path);
  return modules as Map<string, string>;
};

describe("the pages' layers", () => {
  it("the pages keep their layers and have no import cycle", () => {
    expect(checkLayers(readPages(WEB))).toEqual([]);
  });

  it("reads every form an import takes", () => {
    const source = [
      'import a from "./a";',
      'import type { B } from "./b";',
      'import {\n  c,\n  d,\n} from "./c";',
      'import "./d.css";',
      'export * from "./e";',
      'export { f } from "./f";',
      'const g = await import("./g");',
      '// import { h } from "./h";',
      '/* import { i } from "./i"; */',
    ].join("\n");
    expect(importsOf(source)).toEqual(["./a", "./b", "./c", "./d.css", "./e", "./f", "./g"]);
  });

  it("finds nothing wrong in a sound tree", () => {
    expect(checkLayers(tree({}), TABLE)).toEqual([]);
  });

  it.each([
    ["an import of a higher tier", { "main/data/repositories/tasks.ts": 'import { x } from "../../tasks/a";' }, "main/data/repositories/tasks.ts: imports main/tasks/a.ts of a higher tier (main/tasks above main/data)"],
    ["a type-only import of a higher tier", { "main/dates/days.ts": 'import type { R } from "../shell/Root";' }, "main/dates/days.ts: imports main/shell/Root.tsx of a higher tier (main/shell above main/dates)"],
    ["a dynamic import of a higher tier", { "main/data/repositories/tasks.ts": 'const r = () => import("../../shell/Root");' }, "main/data/repositories/tasks.ts: imports main/shell/Root.tsx of a higher tier (main/shell above main/data)"],
    ["an import within a tier", { "main/dates/days.ts": 'import { B } from "../ui/Button";' }, "main/dates/days.ts: imports main/ui/Button.tsx of the same tier (main/dates, main/ui)"],
    ["an import of the other page", { "panel/panel.tsx": 'import { d } from "../main/dates/days";' }, "panel/panel.tsx: imports main/dates/days.ts of the other page"],
    ["a folder the table does not place", { "main/extra/x.ts": 'export const x = 1;' }, "main/extra/x.ts: its folder has no place in the layer table"],
    ["an import of no module", { "main/ui/Button.tsx": 'import { g } from "../data/gone";' }, 'main/ui/Button.tsx: imports "../data/gone", which is no page module'],
    ["a cycle within a folder", { "main/data/store.ts": 'import { t } from "./repositories/tasks";' }, "import cycle: main/data/repositories/tasks.ts <-> main/data/store.ts"],
    ["a cycle through a re-export and a type", { "main/dates/days.ts": 'export type { W } from "./weeks";', "main/dates/weeks.ts": 'export { day } from "./days";' }, "import cycle: main/dates/days.ts <-> main/dates/weeks.ts"],
    ["a module importing itself", { "main/dates/days.ts": 'export { day as d } from "./days";' }, "import cycle: main/dates/days.ts"],
    ["a known cycle that is gone", { "main/tasks/b.ts": "export const a = 1;" }, "known cycle no longer there, remove it from the table: main/tasks/a.ts <-> main/tasks/b.ts"],
  ])("catches %s", (_, changes, fault) => {
    expect(checkLayers(tree(changes), TABLE)).toEqual([fault]);
  });

  it("names each cycle once, with every module in it", () => {
    const faults = checkLayers(
      tree({ "main/data/store.ts": 'import "./x";', "main/data/x.ts": 'import "./y";', "main/data/y.ts": 'import "./store";' }),
      TABLE,
    );
    expect(faults).toEqual(["import cycle: main/data/store.ts <-> main/data/x.ts <-> main/data/y.ts"]);
  });
});
