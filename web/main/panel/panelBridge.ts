// The main window's side of the panel protocol: keeps the panel supplied with snapshots, its
// configuration and the skin, answers its ready, and carries out what it reports.
import { emit } from "../../platform/event";
import { readPanelIntent } from "../../shared/panel/intents";
import { PANEL_EVENTS, type PanelConfig, type PanelSnapshot } from "../../shared/panel/protocol";
import { ListenerScope } from "../../shared/listenerScope";
import { buildPanelSnapshot } from "../brief/panelSnapshot";
import { PanelConfigStore } from "../data/panelConfigStore";
import { loadNotes } from "../data/repositories/notes";
import { useStore } from "../data/store";
import { loadPanelConfig } from "./configStorage";
import { handlePanelIntent, reloadHistory } from "./intentHandlers";
import type { PanelPosts } from "./panelPosts";
import { isSummonPending, postPanelCommand } from "./panelControl";
import { createSnapshotPoster } from "./snapshotPoster";

/** Where the page's timeline keeps the last snapshot build's duration. */
export const SNAPSHOT_MEASURE = "vl:panel-snapshot-built";

/** The snapshot of the store's active case, now. */
export function snapshotFromStore(): PanelSnapshot {
  const { tasks, settings, notes, deletedNotes, recovered } = useStore.getState();
  // The last build's duration on the page's performance timeline (read by the benchmarks); only the
  // last is kept, so the timeline does not grow with every post.
  performance.clearMeasures(SNAPSHOT_MEASURE);
  const start = performance.now();
  const snapshot = buildPanelSnapshot(tasks, settings.activeCaseId, new Date(), settings.briefMax, { notes, deletedNotes, recovered });
  performance.measure(SNAPSHOT_MEASURE, { start, end: performance.now() });
  return snapshot;
}


// A failed post is not reported to the user: the next post or the panel's next ready repairs it.
const post = (event: string, payload: unknown) => void emit(event, payload).catch(() => {});
const postSnapshot = (payload: PanelSnapshot) => emit(PANEL_EVENTS.state, payload);

/**
 * Starts the bridge (once, when the main window's root view mounts) and answers its stop function,
 * which ends both store subscriptions and both listeners.
 */
export function startPanelBridge(): () => void {
  let stopped = false;
  const snapshot = createSnapshotPoster(snapshotFromStore, postSnapshot);
  let lastSkin: string | null = null;
  const postSkin = () => {
    lastSkin = useStore.getState().settings.skin;
    post(PANEL_EVENTS.skin, lastSkin);
  };
  const postConfig = () => {
    const { config, loaded } = PanelConfigStore.getState();
    if (loaded) post(PANEL_EVENTS.config, config);
  };
  const posts: PanelPosts = {
    snapshot: () => snapshot.request(),
    filed: (result) => post(PANEL_EVENTS.filed, result),
    rewrote: (result) => post(PANEL_EVENTS.rewrote, result),
  };

  void loadPanelConfig().then((config) => {
    if (!stopped) PanelConfigStore.getState().setConfig(config);
  });
  void reloadHistory();
  loadNotes().then(
    (notes) => {
      if (!stopped) useStore.getState().setNotes(notes);
    },
    (error) => console.error("panel: could not load the notes", error),
  );

  const stopStore = useStore.subscribe((state) => {
    snapshot.request();
    if (state.settings.skin !== lastSkin) postSkin();
  });
  // Every patch replaces the configuration object, so identity tells a change.
  let seenConfig: PanelConfig = PanelConfigStore.getState().config;
  const stopConfig = PanelConfigStore.subscribe((state) => {
    if (state.config === seenConfig) return;
    seenConfig = state.config;
    postConfig();
  });

  const listeners = new ListenerScope();
  listeners
    .listen(PANEL_EVENTS.ready, () => {
      postConfig();
      postSkin();
      snapshot.postNow();
      if (isSummonPending()) postPanelCommand("summon").catch((error) => console.error("panel: could not show", error));
    })
    .catch((error) => console.error("panel: could not listen for the panel", error));
  snapshot.postNow();
  postSkin();
  listeners
    .listen(PANEL_EVENTS.intent, (payload) => void handlePanelIntent(readPanelIntent(payload), posts))
    .catch((error) => console.error("panel: could not listen for the panel", error));

  return () => {
    stopped = true;
    snapshot.stop();
    stopStore();
    stopConfig();
    listeners.stop();
  };
}
