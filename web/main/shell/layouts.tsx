// The main window's two layouts, each a script of its own (ui/loadLater.tsx): the start-up begins
// loading the one the settings choose as soon as it has read them, so that it has come by the time
// the Brief has been drawn; the other loads when it is chosen.
import type { Shell } from "../data/settings";
import { later } from "../ui/loadLater";

export const LAYOUTS = {
  classic: later(() => import("./ClassicFrame").then((m) => m.ClassicFrame)),
  golden: later(() => import("../golden/GoldenShell").then((m) => m.GoldenShell)),
};

/** Starts loading the layout `shell` (once); a failure is written to the console. */
export function preloadLayout(shell: Shell): void {
  LAYOUTS[shell].preload().catch((error: unknown) => console.error("shell: could not load the layout", error));
}
