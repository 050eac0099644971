// Start-up of the main window's page: records crashes, opens and migrates the database, clears
// stale state, loads the settings and the lists into the store, places the window where it was
// left and shows it (it was created hidden), and draws. A database that cannot be opened stops
// everything after painting the failure. Order: crash handlers, the page's services (built, not
// started: each starts where its step below comes), database, normalisation, settings,
// window placed and shown, background services (sync, the launch archive queued for sync,
// telemetry), then the interface inside the error boundary.
import { createRoot } from "react-dom/client";
import { AfterFirstPaint } from "../shared/afterFirstPaint";
import { ErrorBoundary } from "../shared/ErrorBoundary";
import { installCrashHandlers } from "../shared/crashLog";
import { createPageServices } from "./assembly";
import { showDatabaseFailure } from "./data/failure";
import { normalizeOnLaunch } from "./data/normalize";
import { openDatabase } from "./data/open";
import { queueLaunchArchive } from "./data/lists";
import { loadSettings } from "./data/settings";
import { useStore } from "./data/store";
import { ServicesProvider } from "./services/pageServices";
import { MainRoot } from "./shell/MainRoot";
import { startSync } from "./sync/engine";
import { startTelemetry } from "./telemetry/telemetry";
import { restoreWindowGeometry, screenMonitors } from "./window/windowGeometry";
import "../styles/fonts.css";
import "./golden/golden.css";

export const SETTINGS_LOAD_FAILED_NOTE =
  "Your settings could not be loaded this launch — running on defaults. Restart the app to retry.";

/** The panel's page waits until the main page has painted: both share one web process. */
function loadHeldBackPages(): void {
  import("../platform/webviewWindow")
    .then(({ loadDeferredPages }) => loadDeferredPages())
    .catch((error: unknown) => console.error("Vorlane: could not load the panel's page", error));
}

async function showMainWindow(failureText: string): Promise<void> {
  try {
    const { getCurrentWindow } = await import("../platform/window");
    await getCurrentWindow().show();
  } catch (error) {
    console.error(failureText, error);
  }
}

export async function startMainPage(rootElement: HTMLElement): Promise<void> {
  installCrashHandlers("main");
  const services = createPageServices();

  let handle;
  try {
    // Timings of the data start-up on the page's performance timeline (read by the benchmarks).
    performance.mark("vl:open-database");
    handle = await openDatabase();
    performance.measure("vl:database-ready", "vl:open-database");
  } catch (error) {
    console.error("Vorlane: failed to open database", error);
    showDatabaseFailure(rootElement, error);
    await showMainWindow("Vorlane: could not show the error window");
    requestAnimationFrame(() => setTimeout(loadHeldBackPages, 0));
    throw error;
  }

  let archived: string[] = [];
  try {
    archived = await normalizeOnLaunch(handle);
  } catch (error) {
    console.error("Vorlane: launch normalization failed (app continues)", error);
  }

  const store = useStore.getState();
  try {
    store.setSettings(await loadSettings());
  } catch (error) {
    console.error("Vorlane: failed to load settings, using defaults", error);
    store.setSettingsLoadFailed(true);
    store.setAiNote(SETTINGS_LOAD_FAILED_NOTE);
  }
  const { settings } = useStore.getState();
  document.documentElement.setAttribute("data-skin", settings.skin);
  document.documentElement.setAttribute("data-shell", settings.shell);

  try {
    performance.mark("vl:load-lists");
    await services.lists.loadOnce();
    performance.measure("vl:lists-loaded", "vl:load-lists");
  } catch (error) {
    console.error("Vorlane: could not load the task lists", error);
  }

  try {
    const { getCurrentWindow } = await import("../platform/window");
    await restoreWindowGeometry(getCurrentWindow(), screenMonitors);
  } catch (error) {
    console.error("Vorlane: could not restore the window geometry", error);
  }
  await showMainWindow("Vorlane: could not show the main window");

  try {
    // Waits for the first run at most 2 s; the run goes on in the background after that.
    await startSync();
  } catch (error) {
    console.error("Vorlane: sync engine failed to start (app continues offline)", error);
  }

  if (archived.length > 0) {
    try {
      await queueLaunchArchive(archived);
    } catch (error) {
      console.error("Vorlane: could not queue the launch archive for sync", error);
    }
  }

  try {
    await startTelemetry();
  } catch (error) {
    console.error("Vorlane: telemetry failed to start (app continues)", error);
  }

  createRoot(rootElement).render(
    <ErrorBoundary label="main">
      <ServicesProvider services={services}>
        <AfterFirstPaint then={loadHeldBackPages}>
          <MainRoot />
        </AfterFirstPaint>
      </ServicesProvider>
    </ErrorBoundary>,
  );
}
