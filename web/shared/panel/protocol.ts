// What the main window and the floating panel say to each other. The two pages share no memory and
// never call each other: they exchange named events on the platform's event bus, each emitted to
// every window with one JSON payload. The main window owns every piece of data; the panel renders
// what it is sent and reports what the user did.
//
// Order rules both sides keep:
// - The panel subscribes to the six main-to-panel events (in the order of `MAIN_TO_PANEL_EVENTS`)
//   and only then emits `PANEL_EVENTS.ready`. The main window answers every ready with the
//   configuration (once loaded), the skin and a fresh snapshot, in that order, then "summon" again
//   while a summon is pending. So whichever page loads first, the panel ends up with all three.
// - The panel places nothing before its first configuration arrives, and reports its mode (intent
//   "mode") at every placement run; the main window never asks.

export const PANEL_EVENTS = {
  /** main → panel: `PanelSnapshot` */
  state: "vl://panel-state",
  /** main → panel: `PanelConfig` (a null payload is ignored) */
  config: "vl://panel-config",
  /** main → panel: the skin name, such as "daylight" (an empty payload is ignored) */
  skin: "vl://panel-skin",
  /** main → panel: `PanelCommand` */
  command: "vl://panel-command",
  /** main → panel: `FilingResult` */
  filed: "vl://panel-filed",
  /** main → panel: `RewriteResult` */
  rewrote: "vl://panel-rewrote",
  /** panel → main: an empty object, once the panel listens */
  ready: "vl://panel-ready",
  /** panel → main: `PanelIntent` */
  intent: "vl://panel-intent",
  /** back end → every window, heard by the panel during one model install: `DownloadProgress` */
  dictationDownload: "vl://dictation-download",
} as const;

/** The events the panel subscribes to before it announces itself, in subscription order. */
export const MAIN_TO_PANEL_EVENTS = [
  PANEL_EVENTS.state,
  PANEL_EVENTS.config,
  PANEL_EVENTS.skin,
  PANEL_EVENTS.command,
  PANEL_EVENTS.filed,
  PANEL_EVENTS.rewrote,
] as const;

/**
 * The panel window's mode:
 * "hidden" nothing on screen; "dot" a small dot at the panel's place (the resting form when `rest`
 * is "pill"); "rail" the dot opened into three buttons; "glance" a surface shown without taking the
 * keyboard focus; "active" the same surface holding the focus; "listening" recording;
 * "transcribing" waiting for the transcript; "receipt" a short-lived result strip.
 */
export const PANEL_MODES = ["hidden", "dot", "rail", "glance", "active", "listening", "transcribing", "receipt"] as const;
export type PanelMode = (typeof PANEL_MODES)[number];

/** What a "glance" or "active" panel shows. */
export const PANEL_SURFACES = ["brief", "note", "setup", "transcript"] as const;
export type PanelSurface = (typeof PANEL_SURFACES)[number];

export const PANEL_ZONES = ["top", "bottom", "left", "right", "free"] as const;
export type PanelZone = (typeof PANEL_ZONES)[number];

/** The panel is on screen and can be used (its surface is shown). */
export const isInteractiveMode = (mode: PanelMode): boolean => mode === "glance" || mode === "active";

export const isPanelMode = (value: unknown): value is PanelMode => (PANEL_MODES as readonly unknown[]).includes(value);

/** One row of the panel's brief card. */
export interface PanelRow {
  id: string;
  title: string;
  /** The main window sends false: the brief holds open tasks only. */
  done: boolean;
  /** Local "HH:MM" of the task's planned time, when it has one that parses. */
  time?: string;
  /** Shown while the pointer rests on the row; never set by the main window. */
  reason?: string;
}

export interface NoteTab {
  id: string;
  /** The stored title, else the one derived from the body; may be empty. */
  title: string;
  body: string;
}

export interface HistoryItem {
  id: string;
  /** A deleted note, or a capture that could not be filed (table `recovered`). */
  kind: "deleted" | "recovered";
  label: string;
  text: string;
  /** ISO time; the list is sorted newest first by comparing these texts. */
  at: string;
}

export interface PanelNotesView {
  tabs: NoteTab[];
  history: HistoryItem[];
}

/** Everything the panel shows, built by the main window for its active case at each post. */
export interface PanelSnapshot {
  /** As in "Saturday, 1 August", in the user's locale. */
  dateLine: string;
  rows: PanelRow[];
  /** Ranked open tasks of the case that did not make it into `rows`. */
  hidden: number;
  empty: { headline: string; note: string };
  engine: "mechanical";
  done: number;
  total: number;
  /** The `briefMax` setting, 1..10. */
  briefMax: number;
  notes: PanelNotesView;
}

/** The panel's settings, shared by both pages (codec in ./config). */
export interface PanelConfig {
  enabled: boolean;
  onLogin: boolean;
  zone: PanelZone;
  /** Top-left corner, in physical pixels, of a 28 x 28 CSS-pixel dot centred where the panel was dropped. */
  posX: number | null;
  posY: number | null;
  snapped: boolean;
  rest: "pill" | "hidden";
  hotkeys: string[];
  actions: PanelAction[];
  dictation: boolean;
  cardW: number;
  noteSize: number;
  noteResize: boolean;
}

export const PANEL_ACTIONS = ["tick", "snooze", "begin", "note"] as const;
export type PanelAction = (typeof PANEL_ACTIONS)[number];

export const PANEL_COMMAND_KINDS = ["summon", "toggle", "dictate-start", "dictate-stop"] as const;
export type PanelCommandKind = (typeof PANEL_COMMAND_KINDS)[number];

export interface PanelCommand {
  kind: PanelCommandKind;
}

/** The kind of a received command: a missing or unknown kind counts as "summon". */
export function commandKindOf(payload: unknown): PanelCommandKind {
  const kind = (payload as { kind?: unknown } | null)?.kind;
  return (PANEL_COMMAND_KINDS as readonly unknown[]).includes(kind) ? (kind as PanelCommandKind) : "summon";
}

/** The outcome of a filing: `text` the receipt, or null with `error` when it failed. */
export interface FilingResult {
  text: string | null;
  error?: string;
}

/**
 * The outcome of a rewrite: `body` the rewritten text, or null. A null body with `error` is a
 * failure to show; a null body without one means the rewrite was dropped because the note had
 * changed meanwhile (nothing to show, the note keeps the newer text).
 */
export interface RewriteResult {
  id: string;
  body: string | null;
  error?: string;
}

export type RewriteStyle = "concise" | "professional" | "casual";

/** Everything the panel reports. Ids are random UUID texts made by the panel unless said otherwise. */
export type PanelIntent =
  | { kind: "tick"; id: string }
  | { kind: "snooze"; id: string }
  | { kind: "mode"; mode: PanelMode }
  | { kind: "dictated"; id: string; text: string; replaces?: string | null }
  | { kind: "note-send"; id: string; dumpId: string; text: string }
  | { kind: "note-save"; id: string; body: string }
  | { kind: "note-new"; id: string }
  | { kind: "note-close"; id: string }
  | { kind: "note-transform"; id: string; text: string; style: RewriteStyle }
  | { kind: "note-size"; step: number }
  | { kind: "history-restore"; source: "deleted" | "recovered"; id: string; newId: string; text: string }
  | { kind: "history-forget"; id: string }
  | { kind: "dictation-undo"; id: string }
  | { kind: "moved"; x: number; y: number; zone: PanelZone; snapped: boolean }
  | { kind: "card-width"; w: number }
  | { kind: "brief-max"; n: number }
  | { kind: "begin" };

export type PanelIntentKind = PanelIntent["kind"];

/** Model download progress as the panel reads it (`received` and `total` are carried, not read). */
export interface DownloadProgress {
  id: string;
  fraction: number;
  received?: number;
  total?: number;
}
