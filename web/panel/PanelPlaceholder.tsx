// The panel's surfaces until their views exist: a card in the sized frame. A press on the brief
// card makes it active (as the brief card does) and drags the window (not in the preview).
import { usePanelStore } from "./panelStore";
import type { SurfaceViewProps } from "./views";

async function startDragging(): Promise<void> {
  const { getCurrentWindow } = await import("../platform/window");
  await getCurrentWindow().startDragging();
}

export function PanelPlaceholder({ view, active }: SurfaceViewProps) {
  return (
    <div
      className={`vl-panel-card${active ? " is-active" : ""}`}
      data-view={view}
      onMouseDown={(event) => {
        if (event.button !== 0) return;
        const state = usePanelStore.getState();
        if (view === "brief") state.dispatch("click");
        if (state.preview) return;
        startDragging().catch((error) => console.error("Vorlane: could not drag the panel", error));
      }}
    >
      <strong>Yoxel</strong>
      <div>The panel is not built yet.</div>
    </div>
  );
}
