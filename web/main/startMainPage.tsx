// Start-up of the main window's page: records crashes, opens and migrates the database, clears
// stale state, loads the settings and the lists into the store, and draws. Native code has placed
// the window where it was left and shown it as this page committed (src/shell/restore_window.h),
// so the window is on the screen while this runs. A database that cannot be opened stops
// everything after painting the failure. Order: crash handlers, the page's services (built, not
// started: each starts where its step below comes), database, normalisation, the lists and the
// settings (read together), window shown (again, after a reload), the interface inside the
// error boundary, and after its first paint the background services (sync, the launch archive
// queued for sync, telemetry) and the panel's page: nothing the first frame shows waits for them.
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
import { ServicesProvider, type PageServices } from "./services/pageServices";
import { preloadLayout } from "./shell/layouts";
import { MainRoot } from "./shell/MainRoot";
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

/** `given`: services a test hands in (to end their page life after it); the page builds its own. */
export async function startMainPage(rootElement: HTMLElement, given?: PageServices): Promise<void> {
  installCrashHandlers("main");
  const services = given ?? createPageServices();
  // What the first frames record (the Brief shown) waits for telemetry, which starts after them.
  services.telemetry.holdEventsUntilStart();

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

  // The lists are read while the settings are (both after the normalisation, which may archive).
  performance.mark("vl:load-lists");
  const listsLoaded = services.lists.loadOnce().then(
    () => void performance.measure("vl:lists-loaded", "vl:load-lists"),
    (error: unknown) => console.error("Vorlane: could not load the task lists", error),
  );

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
  // The layout's script comes while the lists load and the Brief is drawn.
  preloadLayout(settings.shell);

  // Native code placed the window where it was left and showed it when this page committed; this
  // shows it again after a reload of the page.
  await showMainWindow("Vorlane: could not show the main window");

  await listsLoaded;

  createRoot(rootElement).render(
    <ErrorBoundary label="main">
      <ServicesProvider services={services}>
        <AfterFirstPaint
          then={() => {
            loadHeldBackPages();
            void startBackgroundServices(services, archived);
          }}
        >
          <MainRoot />
        </AfterFirstPaint>
      </ServicesProvider>
    </ErrorBoundary>,
  );
}

/**
 * Sync (which waits for its first run at most 2 s; the run goes on in the background after that),
 * then the tasks archived at launch queued for it now that the outbox may be active, then telemetry.
 * Each failure is written to the console and the next goes on.
 */
async function startBackgroundServices(services: PageServices, archived: readonly string[]): Promise<void> {
  try {
    await services.sync.startSync();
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
    await services.telemetry.start();
  } catch (error) {
    console.error("Vorlane: telemetry failed to start (app continues)", error);
  }
}
