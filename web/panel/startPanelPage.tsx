// Start-up of the floating panel's page: marks the document as the panel page before drawing (the
// shared sheet keys on that), writes the card's layout numbers, records crashes, draws the root in
// its silent error boundary, and connects to the main window. In the preview (address parameter
// `mock`) it runs without the back end, on a sample snapshot.
import { createRoot } from "react-dom/client";
import { ErrorBoundary } from "../shared/ErrorBoundary";
import { installCrashHandlers } from "../shared/crashLog";
import { muteIntents } from "../shared/panel/sendIntent";
import { applySkin, connectToMain } from "./connection";
import { readPanelQuery, sampleSnapshot } from "./pageQuery";
import { initialPanelState, usePanelStore } from "./panelStore";
import type { PanelPlacer } from "./placement";
import { createPanelPlacer, markPlaced, writeCardProperties } from "./placementPage";
import { PanelRoot } from "./PanelRoot";

export const PANEL_PAGE_CLASS = "vl-panel-page";

/** The page's placer: drag tracking and the surfaces reach the window's placement through it. */
export let panelPlacer: PanelPlacer | null = null;

export async function startPanelPage(rootElement: HTMLElement, placer: PanelPlacer = createPanelPlacer()): Promise<void> {
  document.documentElement.classList.add(PANEL_PAGE_CLASS);
  document.body.classList.add(PANEL_PAGE_CLASS);
  writeCardProperties();
  installCrashHandlers("panel");
  panelPlacer = placer;

  const query = readPanelQuery(location.search);
  usePanelStore.setState(initialPanelState(query.config, query.surface));
  if (query.preview) {
    muteIntents();
    usePanelStore.setState({ preview: true, configLoaded: true, mode: query.mode, snapshot: sampleSnapshot(query.rows) });
    markPlaced();
  }
  applySkin(query.skin);

  createRoot(rootElement).render(
    <ErrorBoundary label="panel" silent>
      <PanelRoot placer={placer} preview={query.preview} skin={query.skin} />
    </ErrorBoundary>,
  );
  if (!query.preview) await connectToMain();
}
