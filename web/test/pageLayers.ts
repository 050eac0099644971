// The layer check of the pages (web/), as tools/check-layers.py is the native side's: every module
// belongs to a unit of the table below (a folder with what lies beneath it, or, written "folder/.",
// only that folder's own files); a unit imports only units of lower tiers, never one of its own
// tier nor a higher one, and never the other page; and no module imports another that imports it
// back, through any number of modules. Type-only imports count: they tie the modules as much.
// Tests, test beds, helpers for tests and the tools beside the pages are left out: they assemble
// whole pages.
import { readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";

export interface LayerTable {
  /** Units from the lowest tier up; a unit may import the units of the tiers before its own. */
  tiers: readonly (readonly string[])[];
  /** The two pages: a unit under one never imports a unit under the other. */
  pages: readonly string[];
  /** Import cycles known and being cut elsewhere, each as its modules in order; listed until cut. */
  knownCycles: readonly (readonly string[])[];
}

export const PAGE_LAYERS: LayerTable = {
  tiers: [
    // the page API, then what both pages share
    ["platform"],
    ["shared"],
    // main: services, stored data, rules and primitives
    ["main/services", "main/help"],
    ["main/lifecycle"],
    ["main/data"],
    ["main/dates", "main/telemetry", "main/window", "main/ui"],
    ["main/morph", "main/brief", "main/cases", "main/updates"],
    ["main/tasks", "main/calendar", "main/wallpaper"],
    ["main/ai", "main/matrix", "main/reminders"],
    ["main/capture", "main/sync"],
    // main: features
    ["main/chat", "main/panel", "main/taskrow", "main/onboarding", "main/stats"],
    ["main/caselist", "main/hotkeys", "main/preferences", "main/rail", "main/review", "main/tutorial"],
    ["main/planner", "main/skins"],
    ["main/settings"],
    // main: the routes (views only), the layouts above them, the shell, the page's start
    ["main/routes"],
    ["main/golden"],
    ["main/shell"],
    ["main/."],
    // the panel page, one unit
    ["panel"],
  ],
  pages: ["main", "panel"],
  knownCycles: [],
};

const CODE = /\.tsx?$/;
const LEFT_OUT = /(\.test\.tsx?|TestBed\.tsx?|ForTests\.tsx?|\.d\.ts)$/;
const LEFT_OUT_FOLDERS = new Set(["node_modules", "dist", "test", "bench", "tests-native", "cmake", "public"]);

/** The page modules under `root` (web/) and their sources, by path relative to it. */
export function readPages(root: string): Map<string, string> {
  const sources = new Map<string, string>();
  const walk = (dir: string) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) {
        if (!LEFT_OUT_FOLDERS.has(entry.name)) walk(path);
      } else if (CODE.test(entry.name) && !LEFT_OUT.test(entry.name) && dir !== root) {
        sources.set(relative(root, path), readFileSync(path, "utf8"));
      }
    }
  };
  walk(root);
  return sources;
}

/** The module specifiers a source imports or re-exports, statically or dynamically. */
export function importsOf(source: string): string[] {
  const code = source.replace(/\/\*[\s\S]*?\*\//g, "").replace(/^\s*\/\/.*$/gm, "");
  return [...code.matchAll(/(?:\bfrom\s*|\bimport\s*\(?\s*)["']([^"']+)["']/g)].map((m) => m[1]);
}

function resolve(from: string, specifier: string, modules: Map<string, string>): string | null | undefined {
  if (!specifier.startsWith(".")) return undefined; // a package
  if (/\.(css|svg|png|json|woff2?|html)(\?.*)?$/.test(specifier)) return undefined; // a sheet or an asset
  const parts = from.split("/").slice(0, -1);
  for (const step of specifier.split("/")) {
    if (step === "..") parts.pop();
    else if (step !== ".") parts.push(step);
  }
  const base = parts.join("/");
  for (const candidate of [base, `${base}.ts`, `${base}.tsx`, `${base}/index.ts`, `${base}/index.tsx`])
    if (modules.has(candidate)) return candidate;
  return null;
}

function unitOf(module: string, table: LayerTable): string | null {
  const folder = module.split("/").slice(0, -1).join("/");
  let best: string | null = null;
  for (const unit of table.tiers.flat()) {
    const covers = unit.endsWith("/.") ? folder === unit.slice(0, -2) : folder === unit || folder.startsWith(`${unit}/`);
    if (covers && (best === null || unit.length > best.length)) best = unit;
  }
  return best;
}

const pageOf = (unit: string, table: LayerTable) => table.pages.find((p) => unit === `${p}/.` || unit === p || unit.startsWith(`${p}/`));

/** The import cycles among `modules`: each strongly connected group, its members sorted. */
function cyclesOf(edges: Map<string, Set<string>>): string[][] {
  const index = new Map<string, number>();
  const low = new Map<string, number>();
  const stack: string[] = [];
  const onStack = new Set<string>();
  const found: string[][] = [];
  let next = 0;
  const visit = (v: string) => {
    index.set(v, next);
    low.set(v, next++);
    stack.push(v);
    onStack.add(v);
    for (const w of edges.get(v) ?? []) {
      if (!index.has(w)) {
        visit(w);
        low.set(v, Math.min(low.get(v)!, low.get(w)!));
      } else if (onStack.has(w)) low.set(v, Math.min(low.get(v)!, index.get(w)!));
    }
    if (low.get(v) === index.get(v)) {
      const group: string[] = [];
      let w: string;
      do {
        w = stack.pop()!;
        onStack.delete(w);
        group.push(w);
      } while (w !== v);
      if (group.length > 1 || edges.get(v)?.has(v)) found.push(group.sort());
    }
  };
  for (const v of [...edges.keys()].sort()) if (!index.has(v)) visit(v);
  return found;
}

/** Every breach of `table` by `modules` (path -> source), one line each; empty when there is none. */
export function checkLayers(modules: Map<string, string>, table: LayerTable = PAGE_LAYERS): string[] {
  const faults: string[] = [];
  const tierOf = new Map<string, number>();
  table.tiers.forEach((units, tier) => units.forEach((unit) => tierOf.set(unit, tier)));
  const edges = new Map<string, Set<string>>();
  for (const [module, source] of [...modules].sort()) {
    const unit = unitOf(module, table);
    edges.set(module, new Set());
    if (unit === null) {
      faults.push(`${module}: its folder has no place in the layer table`);
      continue;
    }
    for (const specifier of importsOf(source)) {
      const target = resolve(module, specifier, modules);
      if (target === undefined) continue;
      if (target === null) {
        faults.push(`${module}: imports "${specifier}", which is no page module`);
        continue;
      }
      edges.get(module)!.add(target);
      const targetUnit = unitOf(target, table);
      if (targetUnit === null || targetUnit === unit) continue;
      const [from, to] = [pageOf(unit, table), pageOf(targetUnit, table)];
      if (from && to && from !== to) faults.push(`${module}: imports ${target} of the other page`);
      else if (tierOf.get(targetUnit)! === tierOf.get(unit)!) faults.push(`${module}: imports ${target} of the same tier (${unit}, ${targetUnit})`);
      else if (tierOf.get(targetUnit)! > tierOf.get(unit)!) faults.push(`${module}: imports ${target} of a higher tier (${targetUnit} above ${unit})`);
    }
  }
  const known = table.knownCycles.map((cycle) => [...cycle].sort().join(" <-> "));
  const cycles = cyclesOf(edges).map((group) => group.join(" <-> "));
  for (const cycle of cycles) if (!known.includes(cycle)) faults.push(`import cycle: ${cycle}`);
  for (const cycle of known) if (!cycles.includes(cycle)) faults.push(`known cycle no longer there, remove it from the table: ${cycle}`);
  return faults;
}
