// The root view's one line for the global hotkeys: follows the panel configuration while mounted.
import { useEffect } from "react";
import { useServices } from "../services/pageServices";

export function useGlobalHotkeys(): void {
  const { hotkeys } = useServices();
  useEffect(() => hotkeys.start(), [hotkeys]);
}
