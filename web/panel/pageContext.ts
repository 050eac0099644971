// What the panel's surfaces share besides the store: the dictation flow, the drag and the rewrites
// under way. Made once by the page's start (startPanelPage).
import { createContext, useContext, type MouseEvent } from "react";
import type { DictationFlow } from "./dictation/flow";
import type { PanelDrag } from "./drag";
import type { Rewrites } from "./note/rewrites";

export interface PanelPage {
  dictation: DictationFlow;
  drag: PanelDrag;
  rewrites: Rewrites;
}

export const PanelPageContext = createContext<PanelPage | null>(null);

export function usePanelPage(): PanelPage {
  const page = useContext(PanelPageContext);
  if (!page) throw new Error("the panel's surfaces are drawn inside the panel page");
  return page;
}

/** Controls take their own presses: a press on one never moves the window. */
const CONTROLS = "button, textarea, input, select";

/** Whether a press with the primary button, outside any control, should drag the window. */
export function isDragPress(event: MouseEvent): boolean {
  return event.button === 0 && !(event.target instanceof Element && event.target.closest(CONTROLS));
}
