// Reading a received intent. Any window may emit on the event bus, so the main window checks every
// field before it acts: kinds and enums by their lists, numbers finite, ids short non-empty texts.
// What does not pass reads as null, and the main window treats it like an unknown kind.
import { isPanelMode, PANEL_ZONES, type PanelIntent, type PanelZone, type RewriteStyle } from "./protocol";

/** Ids are UUID texts (36 characters); a much longer text is not one of ours. */
const MAX_ID_LENGTH = 200;

type Fields = Record<string, unknown>;

const isId = (v: unknown): v is string => typeof v === "string" && v.length > 0 && v.length <= MAX_ID_LENGTH;
const isText = (v: unknown): v is string => typeof v === "string";
const isWords = (v: unknown): v is string => typeof v === "string" && v.trim() !== "";
const isNumber = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);
const oneOf =
  <T extends string>(values: readonly T[]) =>
  (v: unknown): v is T =>
    (values as readonly unknown[]).includes(v);

const isStyle = oneOf<RewriteStyle>(["concise", "professional", "casual"]);
const isSource = oneOf(["deleted", "recovered"] as const);
const isZone = oneOf<PanelZone>(PANEL_ZONES);

/** Per kind: the check of its fields and the intent built from them (only the known fields). */
const READERS: { [K in PanelIntent["kind"]]: (f: Fields) => Extract<PanelIntent, { kind: K }> | null } = {
  tick: (f) => (isId(f.id) ? { kind: "tick", id: f.id } : null),
  snooze: (f) => (isId(f.id) ? { kind: "snooze", id: f.id } : null),
  mode: (f) => (isPanelMode(f.mode) ? { kind: "mode", mode: f.mode } : null),
  dictated: (f) => {
    if (!isId(f.id) || !isWords(f.text)) return null;
    if (f.replaces !== undefined && f.replaces !== null && !isId(f.replaces)) return null;
    return { kind: "dictated", id: f.id, text: f.text, replaces: (f.replaces as string | null | undefined) ?? null };
  },
  "note-send": (f) =>
    isId(f.id) && isId(f.dumpId) && isWords(f.text) ? { kind: "note-send", id: f.id, dumpId: f.dumpId, text: f.text } : null,
  "note-save": (f) => (isId(f.id) && isText(f.body) ? { kind: "note-save", id: f.id, body: f.body } : null),
  "note-new": (f) => (isId(f.id) ? { kind: "note-new", id: f.id } : null),
  "note-close": (f) => (isId(f.id) ? { kind: "note-close", id: f.id } : null),
  "note-transform": (f) =>
    isId(f.id) && isText(f.text) && isStyle(f.style) ? { kind: "note-transform", id: f.id, text: f.text, style: f.style } : null,
  "note-size": (f) => (isNumber(f.step) ? { kind: "note-size", step: f.step } : null),
  "history-restore": (f) =>
    isSource(f.source) && isId(f.id) && isId(f.newId) && isText(f.text)
      ? { kind: "history-restore", source: f.source, id: f.id, newId: f.newId, text: f.text }
      : null,
  "history-forget": (f) => (isId(f.id) ? { kind: "history-forget", id: f.id } : null),
  "dictation-undo": (f) => (isId(f.id) ? { kind: "dictation-undo", id: f.id } : null),
  moved: (f) =>
    isNumber(f.x) && isNumber(f.y) && isZone(f.zone) && typeof f.snapped === "boolean"
      ? { kind: "moved", x: f.x, y: f.y, zone: f.zone, snapped: f.snapped }
      : null,
  "card-width": (f) => (isNumber(f.w) ? { kind: "card-width", w: f.w } : null),
  "brief-max": (f) => (isNumber(f.n) ? { kind: "brief-max", n: f.n } : null),
  begin: () => ({ kind: "begin" }),
};

/** The intent a payload holds, with only its known fields, or null when it is malformed or unknown. */
export function readPanelIntent(payload: unknown): PanelIntent | null {
  if (payload === null || typeof payload !== "object" || Array.isArray(payload)) return null;
  const fields = payload as Fields;
  const kind = fields.kind;
  if (typeof kind !== "string" || !Object.hasOwn(READERS, kind)) return null;
  return READERS[kind as PanelIntent["kind"]](fields);
}
