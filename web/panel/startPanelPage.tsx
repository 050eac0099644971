// Start-up of the floating panel's page while its views are not built: it marks the document as
// the panel page before drawing (the shared sheet keys on that), draws a small card that drags
// the frameless window, and announces itself to the main window. The page-API modules are loaded
// only when first needed.
import { createRoot } from "react-dom/client";
import { ErrorBoundary } from "../shared/ErrorBoundary";
import { EVENTS, type EventPayloads } from "../shared/bridgeNames";
import { installCrashHandlers } from "../shared/crashLog";
import { PanelPlaceholder } from "./PanelPlaceholder";

export const PANEL_PAGE_CLASS = "vl-panel-page";

async function startDragging(): Promise<void> {
  const { getCurrentWindow } = await import("../platform/window");
  await getCurrentWindow().startDragging();
}

async function announceReady(): Promise<void> {
  const { emit } = await import("../platform/event");
  const payload: EventPayloads[typeof EVENTS.panelReady] = {};
  await emit(EVENTS.panelReady, payload);
}

export async function startPanelPage(rootElement: HTMLElement): Promise<void> {
  document.documentElement.classList.add(PANEL_PAGE_CLASS);
  document.body.classList.add(PANEL_PAGE_CLASS);
  installCrashHandlers("panel");
  const onDragStart = () => {
    startDragging().catch((error) => console.error("Vorlane: could not drag the panel", error));
  };
  createRoot(rootElement).render(
    <ErrorBoundary label="panel" silent>
      <PanelPlaceholder onDragStart={onDragStart} />
    </ErrorBoundary>,
  );
  try {
    await announceReady();
  } catch (error) {
    console.error("Vorlane: could not announce the panel", error);
  }
}
