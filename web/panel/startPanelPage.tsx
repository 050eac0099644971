// Start-up of the floating panel's page: marks the document as the panel page before drawing (the
// shared sheet keys on that), writes the card's layout numbers, records crashes, sets up what the
// surfaces share (dictation, drag, rewrites), draws the root in its silent error boundary, and
// connects to the main window. In the preview (address parameter `mock`) it runs without the back
// end, on a sample snapshot and the stub dictation.
import { createRoot } from "react-dom/client";
import { ErrorBoundary } from "../shared/ErrorBoundary";
import { installCrashHandlers } from "../shared/crashLog";
import { muteIntents, sendPanelIntent } from "../shared/panel/sendIntent";
import { applySkin, connectToMain, panelResults } from "./connection";
import type { DictationAdapter } from "./dictation/adapter";
import { DictationFlow } from "./dictation/flow";
import { NativeDictationAdapter } from "./dictation/nativeAdapter";
import { StubDictationAdapter } from "./dictation/stubAdapter";
import { PanelDrag } from "./drag";
import { nativeDragHost, storeDragPage } from "./dragHost";
import { Rewrites } from "./note/rewrites";
import { PanelPageContext, type PanelPage } from "./pageContext";
import { readPanelQuery, sampleSnapshot } from "./pageQuery";
import { restingMode } from "./modeMachine";
import { initialPanelState, usePanelStore } from "./panelStore";
import type { PanelPlacer } from "./placement";
import { createPanelPlacer, markPlaced, writeCardProperties } from "./placementPage";
import { PanelRoot } from "./PanelRoot";

export const PANEL_PAGE_CLASS = "vl-panel-page";

/** The page's placer: drag tracking and the surfaces reach the window's placement through it. */
export let panelPlacer: PanelPlacer | null = null;

/** The dictation flow over `adapter`, following the panel's mode and the main window's filings. */
function startDictation(adapter: DictationAdapter): DictationFlow {
  const flow = new DictationFlow(adapter, {
    mode: () => usePanelStore.getState().mode,
    surface: () => usePanelStore.getState().surface,
    enabled: () => usePanelStore.getState().config.enabled,
    dispatch: (event) => usePanelStore.getState().dispatch(event),
    setSurface: (surface) => usePanelStore.getState().setSurface(surface),
    send: sendPanelIntent,
  });
  usePanelStore.subscribe((state, previous) => {
    if (state.mode !== previous.mode) flow.modeChanged(state.mode, previous.mode);
  });
  panelResults.onFiled((result) => flow.filed(result));
  // Closing the page discards a recording under way.
  window.addEventListener("pagehide", () => flow.dispose());
  return flow;
}

/** Moves of the window and pointer releases reach the drag (never in the preview). */
async function followDrags(drag: PanelDrag): Promise<void> {
  window.addEventListener("pointerup", () => drag.released());
  window.addEventListener("pointercancel", () => drag.released());
  const { getCurrentWindow } = await import("../platform/window");
  await getCurrentWindow()
    .onMoved(({ payload }) => drag.moved({ x: payload.x, y: payload.y }))
    .catch((error) => console.error("panel: could not follow the window's moves", error));
}

/** A change of the screens places the panel again as at start-up, for the screens as they are now. */
async function followScreens(placer: PanelPlacer): Promise<void> {
  const { onMonitorsChanged } = await import("../platform/window");
  await onMonitorsChanged(() => {
    placer.forgetPlacement();
    usePanelStore.getState().screenChanged();
  }).catch((error) => console.error("panel: could not follow the screens", error));
}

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

  const adapter = query.preview ? new StubDictationAdapter(query.said ? { transcript: query.said } : {}) : new NativeDictationAdapter();
  const rewrites = new Rewrites(sendPanelIntent);
  panelResults.onRewrote((result) => rewrites.received(result));
  const page: PanelPage = { dictation: startDictation(adapter), drag: new PanelDrag(nativeDragHost, storeDragPage, placer), rewrites };
  // The preview may start in any mode: the dictation follows it from there (the stub records and
  // transcribes).
  if (query.preview) page.dictation.modeChanged(query.mode, restingMode(query.config.rest));

  createRoot(rootElement).render(
    <ErrorBoundary label="panel" silent>
      <PanelPageContext.Provider value={page}>
        <PanelRoot placer={placer} preview={query.preview} skin={query.skin} />
      </PanelPageContext.Provider>
    </ErrorBoundary>,
  );
  if (!query.preview) {
    await connectToMain();
    await followDrags(page.drag);
    await followScreens(placer);
  }
}
