// The panel configuration's defaults, limits and its codec to and from the settings rows
// "panel.*". Both pages use these, so a value means the same on either side.
import { PANEL_ACTIONS, PANEL_ZONES, type PanelAction, type PanelConfig, type PanelZone } from "./protocol";

export const DEFAULT_HOTKEYS: readonly string[] = ["Alt+Shift+Space", "Pause"];
export const DEFAULT_ACTIONS: readonly PanelAction[] = ["tick", "snooze", "begin"];

export const CARD_WIDTH = { min: 300, max: 560, default: 377, step: 21 } as const;
export const NOTE_SIZE = { min: 0, max: 2, default: 0 } as const;

export const PANEL_DEFAULTS: Readonly<PanelConfig> = Object.freeze({
  enabled: true,
  onLogin: true,
  zone: "bottom",
  posX: null,
  posY: null,
  snapped: false,
  rest: "pill",
  hotkeys: DEFAULT_HOTKEYS as string[],
  actions: DEFAULT_ACTIONS as PanelAction[],
  dictation: true,
  cardW: CARD_WIDTH.default,
  noteSize: NOTE_SIZE.default,
  noteResize: true,
});

/** A fresh copy of the defaults whose lists may be changed. */
export const panelDefaults = (): PanelConfig => ({
  ...PANEL_DEFAULTS,
  hotkeys: [...DEFAULT_HOTKEYS],
  actions: [...DEFAULT_ACTIONS],
});

const clampRounded = (value: unknown, min: number, max: number, fallback: number): number =>
  typeof value === "number" && Number.isFinite(value) ? Math.min(max, Math.max(min, Math.round(value))) : fallback;

/** A finite number rounded into 300..560; anything else gives 377. */
export const clampCardWidth = (value: unknown): number =>
  clampRounded(value, CARD_WIDTH.min, CARD_WIDTH.max, CARD_WIDTH.default);

/** A finite number rounded into 0..2 (the three pad sizes); anything else gives 0. */
export const clampNoteSize = (value: unknown): number => clampRounded(value, NOTE_SIZE.min, NOTE_SIZE.max, NOTE_SIZE.default);

/** The settings keys, in the order `encodePanelConfig` writes them. */
export const PANEL_CONFIG_KEYS = [
  "panel.enabled",
  "panel.onLogin",
  "panel.zone",
  "panel.snapped",
  "panel.rest",
  "panel.posX",
  "panel.posY",
  "panel.hotkeys",
  "panel.actions",
  "panel.dictation",
  "panel.cardW",
  "panel.noteSize",
  "panel.noteResize",
] as const;

export type PanelConfigKey = (typeof PANEL_CONFIG_KEYS)[number];

export interface SettingRow {
  key: string;
  value: string;
}

const bool = (text: string, fallback: boolean): boolean => (text === "true" ? true : text === "false" ? false : fallback);

/** The decimal integer at the start of the text (after blanks, with a sign), or NaN. */
const leadingInteger = (text: string): number => Number.parseInt(text, 10);

const position = (text: string): number | null => {
  if (text.trim() === "") return null;
  const n = leadingInteger(text);
  return Number.isNaN(n) ? null : n;
};

/** Split at commas, trimmed, empty parts dropped. */
export const splitList = (text: string): string[] =>
  text
    .split(",")
    .map((part) => part.trim())
    .filter((part) => part !== "");

const DECODERS: Record<PanelConfigKey, (config: PanelConfig, text: string) => void> = {
  "panel.enabled": (c, t) => (c.enabled = bool(t, PANEL_DEFAULTS.enabled)),
  "panel.onLogin": (c, t) => (c.onLogin = bool(t, PANEL_DEFAULTS.onLogin)),
  "panel.zone": (c, t) => (c.zone = (PANEL_ZONES as readonly string[]).includes(t) ? (t as PanelZone) : PANEL_DEFAULTS.zone),
  "panel.snapped": (c, t) => (c.snapped = bool(t, PANEL_DEFAULTS.snapped)),
  "panel.rest": (c, t) => (c.rest = t === "hidden" || t === "pill" ? t : PANEL_DEFAULTS.rest),
  "panel.posX": (c, t) => (c.posX = position(t)),
  "panel.posY": (c, t) => (c.posY = position(t)),
  "panel.hotkeys": (c, t) => {
    const chords = splitList(t);
    c.hotkeys = chords.length > 0 ? chords : [...DEFAULT_HOTKEYS];
  },
  "panel.actions": (c, t) => {
    const actions = splitList(t).filter((a): a is PanelAction => (PANEL_ACTIONS as readonly string[]).includes(a));
    c.actions = actions.length > 0 ? actions : [...DEFAULT_ACTIONS];
  },
  "panel.dictation": (c, t) => (c.dictation = bool(t, PANEL_DEFAULTS.dictation)),
  "panel.cardW": (c, t) => (c.cardW = clampCardWidth(leadingInteger(t))),
  "panel.noteSize": (c, t) => (c.noteSize = clampNoteSize(leadingInteger(t))),
  "panel.noteResize": (c, t) => (c.noteResize = bool(t, PANEL_DEFAULTS.noteResize)),
};

const isConfigKey = (key: string): key is PanelConfigKey => Object.hasOwn(DECODERS, key);

/** The configuration the stored rows give: the defaults, then each known row applied in row order. */
export function decodePanelConfig(rows: readonly SettingRow[]): PanelConfig {
  const config = panelDefaults();
  for (const { key, value } of rows) {
    if (isConfigKey(key)) DECODERS[key](config, String(value ?? ""));
  }
  return config;
}

/** The thirteen settings rows of a configuration, in `PANEL_CONFIG_KEYS` order. */
export function encodePanelConfig(config: PanelConfig): SettingRow[] {
  const number = (n: number | null) => (n === null ? "" : String(n));
  const values: Record<PanelConfigKey, string> = {
    "panel.enabled": String(config.enabled),
    "panel.onLogin": String(config.onLogin),
    "panel.zone": config.zone,
    "panel.snapped": String(config.snapped),
    "panel.rest": config.rest,
    "panel.posX": number(config.posX),
    "panel.posY": number(config.posY),
    "panel.hotkeys": config.hotkeys.join(","),
    "panel.actions": config.actions.join(","),
    "panel.dictation": String(config.dictation),
    "panel.cardW": String(clampCardWidth(config.cardW)),
    "panel.noteSize": String(clampNoteSize(config.noteSize)),
    "panel.noteResize": String(config.noteResize),
  };
  return PANEL_CONFIG_KEYS.map((key) => ({ key, value: values[key] }));
}
