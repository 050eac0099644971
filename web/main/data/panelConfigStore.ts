// The panel's settings and its current mode, as the main window knows them.
import { create } from "zustand";
import { panelDefaults } from "../../shared/panel/config";
import type { PanelConfig, PanelMode } from "../../shared/panel/protocol";

export type { PanelConfig, PanelMode, PanelZone } from "../../shared/panel/protocol";
export { PANEL_DEFAULTS } from "../../shared/panel/config";
export { isInteractiveMode } from "../../shared/panel/protocol";

export interface PanelConfigState {
  config: PanelConfig;
  /** False until the stored configuration was read (or found unreadable). */
  loaded: boolean;
  /** The last mode the panel reported; "hidden" until its first placement. */
  mode: PanelMode;
  /** Chords the global-shortcut service refused at the last registration. */
  rejectedHotkeys: string[];
  /** Replaces the configuration and marks it loaded. */
  setConfig(config: PanelConfig): void;
  /** Replaces the configuration by a copy with `changes` applied. */
  patchConfig(changes: Partial<PanelConfig>): void;
  setMode(mode: PanelMode): void;
  setRejectedHotkeys(chords: string[]): void;
}

/** The store's fields at page start. */
export const initialPanelConfigState = () => ({
  config: panelDefaults(),
  loaded: false,
  mode: "hidden" as PanelMode,
  rejectedHotkeys: [] as string[],
});

export const PanelConfigStore = create<PanelConfigState>()((set) => ({
  ...initialPanelConfigState(),
  setConfig: (config) => set({ config, loaded: true }),
  patchConfig: (changes) => set((s) => ({ config: { ...s.config, ...changes } })),
  setMode: (mode) => set({ mode }),
  setRejectedHotkeys: (rejectedHotkeys) => set({ rejectedHotkeys }),
}));
