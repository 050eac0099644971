// The dictation surfaces read the flow's view through this hook.
import { useStore } from "zustand";
import { usePanelPage } from "../pageContext";
import type { DictationView } from "./flow";

export function useDictation<T>(select: (view: DictationView) => T): T {
  return useStore(usePanelPage().dictation.view, select);
}
