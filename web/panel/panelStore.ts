// The panel page's state: what the main window sent, the mode and surface, and the counter every
// mode event raises. Views read it with `usePanelStore(selector)` and change it only through the
// named actions below; the placement run (PanelRoot) follows the fields it lists.
import { create } from "zustand";
import { panelDefaults } from "../shared/panel/config";
import type { PanelCommandKind, PanelConfig, PanelMode, PanelSnapshot, PanelSurface } from "../shared/panel/protocol";
import { NO_REVEAL, type RevealShape } from "./geometry";
import { commandEvent, normalizePanelMode, panelModeAfter, restingMode, type PanelEvent } from "./modeMachine";

export interface PanelState {
  /** The latest snapshot; null until one arrives. */
  snapshot: PanelSnapshot | null;
  /** The defaults until the first configuration arrives. */
  config: PanelConfig;
  /** False until the first configuration arrived: nothing is placed before. */
  configLoaded: boolean;
  mode: PanelMode;
  /** What "glance" and "active" show; back to "brief" whenever the mode becomes "hidden" or "dot". */
  surface: PanelSurface;
  /** Raised by every mode event, changed mode or not; each raise starts a placement run. */
  eventCount: number;
  /** Raised when the screens or the work area changed; each raise starts a placement run. */
  screenChanges: number;
  /**
   * The rows the brief card shows, which size the card. Null follows the snapshot's row count;
   * the brief card sets it when it keeps its height while the pointer is on it.
   */
  shownRows: number | null;
  /** The preview (address parameter `mock`): no back end, so no intents, placement, drags or dictation. */
  preview: boolean;
  /** Set while the user drags the window: placements do not move it, hover and blur are ignored. */
  dragging: boolean;
  /** While the card's size sheet is open, Escape closes it first. */
  sizeSheetOpen: boolean;
  /**
   * Mirrors the body's `data-vl-placed`: false from a change of shape until the placement run that
   * shows it finished. A freshly shown surface reveals once this turns true.
   */
  placed: boolean;
  /** Where a freshly shown surface starts (see `revealFor`); zero insets show it whole. */
  reveal: RevealShape;

  /** Applies one mode event (see `panelModeAfter`) and raises the counter. */
  dispatch(event: PanelEvent): void;
  /** A command of the main window, turned into its event in the current mode. */
  receiveCommand(kind: PanelCommandKind): void;
  /** A configuration from the main window: replaces it, marks it loaded and normalises the mode. */
  receiveConfig(config: PanelConfig): void;
  receiveSnapshot(snapshot: PanelSnapshot): void;
  setSurface(surface: PanelSurface): void;
  setShownRows(rows: number | null): void;
  setDragging(dragging: boolean): void;
  setSizeSheetOpen(open: boolean): void;
  /** The screens or the work area changed. */
  screenChanged(): void;
}

/** Initial fields; the page's query may override parts of them (see startPanelPage). */
export function initialPanelState(config: PanelConfig = panelDefaults(), surface: PanelSurface = "brief") {
  return {
    snapshot: null as PanelSnapshot | null,
    config,
    configLoaded: false,
    mode: restingMode(config.rest),
    surface,
    eventCount: 0,
    screenChanges: 0,
    shownRows: null as number | null,
    preview: false,
    dragging: false,
    sizeSheetOpen: false,
    placed: false,
    reveal: NO_REVEAL as RevealShape,
  };
}

/** A new mode keeps or resets the surface: resting forms always return to the brief. */
const surfaceFor = (mode: PanelMode, surface: PanelSurface): PanelSurface =>
  mode === "hidden" || mode === "dot" ? "brief" : surface;

export const usePanelStore = create<PanelState>()((set, get) => ({
  ...initialPanelState(),
  dispatch: (event) =>
    set((s) => {
      const mode = panelModeAfter(s.mode, event, s.config.rest);
      return { mode, surface: surfaceFor(mode, s.surface), eventCount: s.eventCount + 1 };
    }),
  receiveCommand: (kind) => get().dispatch(commandEvent(kind, get().mode)),
  receiveConfig: (config) =>
    set((s) => {
      const mode = normalizePanelMode(s.mode, config);
      const turnedOff = s.config.enabled && !config.enabled;
      return {
        config,
        configLoaded: true,
        mode,
        surface: surfaceFor(mode, s.surface),
        eventCount: turnedOff ? s.eventCount + 1 : s.eventCount,
      };
    }),
  receiveSnapshot: (snapshot) => set({ snapshot }),
  setSurface: (surface) => set({ surface }),
  setShownRows: (shownRows) => set({ shownRows }),
  setDragging: (dragging) => set({ dragging }),
  setSizeSheetOpen: (sizeSheetOpen) => set({ sizeSheetOpen }),
  screenChanged: () => set((s) => ({ screenChanges: s.screenChanges + 1 })),
}));

/** The rows the card shows now: the brief card's count, else the snapshot's. */
export const shownRowsOf = (s: Pick<PanelState, "shownRows" | "snapshot">): number => s.shownRows ?? s.snapshot?.rows.length ?? 0;
