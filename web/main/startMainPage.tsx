// Start-up of the main window's page while the workspace itself is not built: it records
// crashes, draws the placeholder, shows the window (created hidden) and notes when the floating
// panel's page announces itself.
import { createRoot } from "react-dom/client";
import { listen } from "../platform/event";
import { ErrorBoundary } from "../shared/ErrorBoundary";
import { installCrashHandlers } from "../shared/crashLog";
import { MainPlaceholder } from "./MainPlaceholder";
import "../styles/fonts.css";
import "../styles/main.css";

export const PANEL_READY_EVENT = "vl://panel-ready";

export async function startMainPage(rootElement: HTMLElement): Promise<void> {
  installCrashHandlers("main");
  const root = createRoot(rootElement);
  const render = (panelReady: boolean) =>
    root.render(
      <ErrorBoundary label="main">
        <MainPlaceholder panelReady={panelReady} />
      </ErrorBoundary>,
    );
  render(false);
  try {
    await listen(PANEL_READY_EVENT, () => render(true));
  } catch (error) {
    console.error("Vorlane: could not listen for the panel", error);
  }
  try {
    const { getCurrentWindow } = await import("../platform/window");
    await getCurrentWindow().show();
  } catch (error) {
    console.error("Vorlane: could not show the main window", error);
  }
}
