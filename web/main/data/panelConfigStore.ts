// The panel's settings and its current mode, as the main window knows them.
import { create } from "zustand";

export type PanelZone = "top" | "bottom" | "left" | "right" | "free";
export type PanelMode = "hidden" | "dot" | "glance" | "active";

export interface PanelConfig {
  enabled: boolean;
  onLogin: boolean;
  zone: PanelZone;
  posX: number | null;
  posY: number | null;
  snapped: boolean;
  rest: "pill" | "hidden";
  hotkeys: string[];
  actions: string[];
  dictation: boolean;
  cardW: number;
  noteSize: number;
  noteResize: boolean;
}

export const PANEL_DEFAULTS: Readonly<PanelConfig> = {
  enabled: true,
  onLogin: true,
  zone: "bottom",
  posX: null,
  posY: null,
  snapped: false,
  rest: "pill",
  hotkeys: ["Alt+Shift+Space", "Pause"],
  actions: ["tick", "snooze", "begin"],
  dictation: true,
  cardW: 377,
  noteSize: 0,
  noteResize: true,
};

export interface PanelConfigState {
  config: PanelConfig;
  loaded: boolean;
  mode: PanelMode;
  /** Chords the global-shortcut service refused. */
  rejectedHotkeys: string[];
  /** Replaces the configuration and marks it loaded. */
  setConfig(config: PanelConfig): void;
  patchConfig(changes: Partial<PanelConfig>): void;
  setMode(mode: PanelMode): void;
  setRejectedHotkeys(chords: string[]): void;
}

const copyDefaults = (): PanelConfig => ({
  ...PANEL_DEFAULTS,
  hotkeys: [...PANEL_DEFAULTS.hotkeys],
  actions: [...PANEL_DEFAULTS.actions],
});

export const PanelConfigStore = create<PanelConfigState>()((set) => ({
  config: copyDefaults(),
  loaded: false,
  mode: "hidden",
  rejectedHotkeys: [],
  setConfig: (config) => set({ config, loaded: true }),
  patchConfig: (changes) => set((s) => ({ config: { ...s.config, ...changes } })),
  setMode: (mode) => set({ mode }),
  setRejectedHotkeys: (rejectedHotkeys) => set({ rejectedHotkeys }),
}));

/** The panel is on screen and can be used. */
export const isInteractiveMode = (mode: PanelMode): boolean => mode === "glance" || mode === "active";
