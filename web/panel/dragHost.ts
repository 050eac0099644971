// The back end's commands as a drag uses them, and the page's side of a drag.
import { sendPanelIntent } from "../shared/panel/sendIntent";
import type { DragHost, DragPage } from "./drag";
import { callProgram, COMMANDS } from "./program";
import { nativePlacementHost, readScale, readWorkArea } from "./placementHost";
import { shownRowsOf, usePanelStore } from "./panelStore";

export const nativeDragHost: DragHost = {
  async placeStop() {
    await callProgram(COMMANDS.panelPlaceStop);
  },
  async startDragging() {
    const { getCurrentWindow } = await import("../platform/window");
    await getCurrentWindow().startDragging();
  },
  buttonDown: () => callProgram(COMMANDS.panelButtonDown),
  workArea: readWorkArea,
  scale: readScale,
  place: (rect) => nativePlacementHost.place(rect),
  async position() {
    const { getCurrentWindow } = await import("../platform/window");
    const { x, y } = await getCurrentWindow().outerPosition();
    return { x, y };
  },
};

export const storeDragPage: DragPage = {
  preview: () => usePanelStore.getState().preview,
  isDragging: () => usePanelStore.getState().dragging,
  setDragging: (dragging) => usePanelStore.getState().setDragging(dragging),
  layout() {
    const s = usePanelStore.getState();
    return { mode: s.mode, zone: s.config.zone, surface: s.surface, rows: shownRowsOf(s), cardW: s.config.cardW, noteSize: s.config.noteSize };
  },
  snapped: () => usePanelStore.getState().config.snapped,
  send: sendPanelIntent,
};
