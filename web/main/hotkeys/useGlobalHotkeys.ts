// The root view's one line for the global hotkeys: follows the panel configuration while mounted.
import { useEffect } from "react";
import { startGlobalHotkeys } from "./globalHotkeys";

export function useGlobalHotkeys(): void {
  useEffect(() => startGlobalHotkeys(), []);
}
