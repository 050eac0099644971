// The note pad's state and actions, apart from its drawing. The notes live in the main window: the
// pad holds only the text being edited, the tabs it opened that the snapshot does not list yet, and
// what it last told the main window, which it tells again 800 ms after the last keystroke and at
// every point where the text could otherwise be lost.
import { createStore, type StoreApi } from "zustand/vanilla";
import { insertLink, prefixLines, wrapSelection, type LineFormat, type TextSelection, type WrapFormat } from "../../shared/markdown";
import type { HistoryItem, NoteTab, PanelIntent, PanelNotesView, RewriteStyle } from "../../shared/panel/protocol";
import type { Rewrites, RewrittenNote } from "./rewrites";

/** The History tab's id: never a note's (note ids are UUID texts). */
export const HISTORY_TAB = "history:";
export const AUTOSAVE_MS = 800;
export const COPY_FLAG_MS = 1_400;

export type PadFormat = WrapFormat | LineFormat | "link";

export interface PadState {
  /** Notes the pad created or restored that the snapshot does not list yet. */
  pending: NoteTab[];
  /** Notes closed here that the snapshot still lists: hidden until it drops them. */
  closing: string[];
  active: string;
  text: string;
  /** What the main window was last told for the active tab. */
  lastSaved: string;
  /** The note or History item whose copy flag is on. */
  copied: string | null;
  lastStyle: RewriteStyle | null;
  initialised: boolean;
  /** Raised when the editor should take the focus at the next frame. */
  focusRequests: number;
}

export interface PadDeps {
  send(intent: PanelIntent): void;
  newId(): string;
  /** Puts the pad away (the brief surface, and the panel to rest). */
  closePad(): void;
  copy(text: string): Promise<boolean>;
  rewrites: Rewrites;
}

const initialPadState = (): PadState => ({
  pending: [],
  closing: [],
  active: HISTORY_TAB,
  text: "",
  lastSaved: "",
  copied: null,
  lastStyle: null,
  initialised: false,
  focusRequests: 0,
});

/** The snapshot's tabs less those being closed, then the pending tabs it does not list. */
export function shownTabs(notes: PanelNotesView | null, pending: readonly NoteTab[], closing: readonly string[]): NoteTab[] {
  const listed = notes?.tabs ?? [];
  const ids = new Set(listed.map((t) => t.id));
  return [...listed.filter((t) => !closing.includes(t.id)), ...pending.filter((t) => !ids.has(t.id))];
}

const FORMATTERS: Record<PadFormat, (selection: TextSelection) => TextSelection> = {
  bold: (s) => wrapSelection(s, "bold"),
  italic: (s) => wrapSelection(s, "italic"),
  heading: (s) => prefixLines(s, "heading"),
  bullet: (s) => prefixLines(s, "bullet"),
  checkbox: (s) => prefixLines(s, "checkbox"),
  link: insertLink,
};

export class NotePadModel {
  readonly state: StoreApi<PadState> = createStore<PadState>()(initialPadState);
  #notes: PanelNotesView | null = null;
  #saveTimer: ReturnType<typeof setTimeout> | null = null;
  #copyTimer: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly deps: PadDeps) {}

  get #s(): PadState {
    return this.state.getState();
  }

  tabs(): NoteTab[] {
    return shownTabs(this.#notes, this.#s.pending, this.#s.closing);
  }

  /** Takes the snapshot's notes (null until one arrived). */
  syncNotes(notes: PanelNotesView | null): void {
    this.#notes = notes;
    if (!notes) return;
    const listed = new Set(notes.tabs.map((t) => t.id));
    const { pending, closing } = this.#s;
    this.state.setState({ pending: pending.filter((t) => !listed.has(t.id)), closing: closing.filter((id) => listed.has(id)) });
    this.#settleTabs();
  }

  /** The editor's text changed: saved 800 ms after the last change. */
  type(text: string): void {
    const id = this.#s.active;
    this.state.setState({ text });
    if (this.#saveTimer !== null) clearTimeout(this.#saveTimer);
    this.#saveTimer = setTimeout(() => this.flush(id, text), AUTOSAVE_MS);
  }

  /** Tells the main window the text of note `id` when it is not what it was last told. */
  flush(id: string = this.#s.active, text: string = this.#s.text): void {
    if (this.#saveTimer !== null) clearTimeout(this.#saveTimer);
    this.#saveTimer = null;
    if (id === HISTORY_TAB || id !== this.#s.active || text === this.#s.lastSaved) return;
    this.state.setState({ lastSaved: text });
    this.deps.send({ kind: "note-save", id, body: text });
  }

  select(id: string): void {
    if (id === this.#s.active) return;
    this.flush();
    this.#activate(id);
  }

  newNote(): void {
    const id = this.deps.newId();
    this.flush();
    const { pending, focusRequests } = this.#s;
    this.state.setState({
      pending: [...pending, { id, title: "", body: "" }],
      active: id,
      text: "",
      lastSaved: "",
      focusRequests: focusRequests + 1,
    });
    this.deps.send({ kind: "note-new", id });
  }

  closeTab(id: string): void {
    if (id === this.#s.active) this.flush();
    this.deps.send({ kind: "note-close", id });
    const { pending, closing } = this.#s;
    const listed = this.#notes?.tabs.some((t) => t.id === id) ?? false;
    this.state.setState({
      pending: pending.filter((t) => t.id !== id),
      closing: listed && !closing.includes(id) ? [...closing, id] : closing,
    });
    this.#settleTabs();
  }

  /** "Restore" of a deleted note (its own id), "Open as a note" of a failed capture (a new one). */
  restore(item: HistoryItem): void {
    this.flush();
    const id = item.kind === "deleted" ? item.id : this.deps.newId();
    this.deps.send({ kind: "history-restore", source: item.kind, id: item.id, newId: id, text: item.text });
    const { pending, closing } = this.#s;
    this.state.setState({
      pending: [...pending.filter((t) => t.id !== id), { id, title: item.kind === "deleted" ? item.label : "", body: item.text }],
      closing: closing.filter((c) => c !== id),
      active: id,
      text: item.text,
      lastSaved: item.text,
    });
  }

  /** Formats the editor's text at `selection`; answers the selection to show, or null when nothing changed. */
  format(kind: PadFormat, selection: { start: number; end: number }): TextSelection | null {
    if (this.#s.active === HISTORY_TAB || this.deps.rewrites.state.getState().busy) return null;
    const result = FORMATTERS[kind]({ text: this.#s.text, ...selection });
    this.type(result.text);
    return result;
  }

  /** Hands the note to the main window to make tasks from; the note stays as it is. */
  send(): void {
    const { active, text } = this.#s;
    if (!this.#canUseText()) return;
    this.flush();
    this.deps.send({ kind: "note-send", id: active, dumpId: this.deps.newId(), text });
  }

  /** Asks for a rewrite in `style`, or ("Try that again") in the last style used. */
  rewrite(style: RewriteStyle | null): void {
    if (!this.#canUseText()) return;
    this.flush();
    if (style) this.state.setState({ lastStyle: style });
    const { active, text, lastStyle } = this.#s;
    this.deps.rewrites.start(active, text, style ?? lastStyle ?? "concise");
  }

  /** A rewrite came back: it replaces the text only while the pad still holds the text sent. */
  rewritten({ id, body, sent }: RewrittenNote): void {
    const { active, text } = this.#s;
    if (id !== active || sent === undefined || text !== sent) return;
    this.state.setState({ text: body, lastSaved: body });
  }

  /** Copies `text`; on success the flag of `flagId` is on for a moment. */
  async copy(text: string, flagId: string): Promise<void> {
    if (!(await this.deps.copy(text))) return;
    if (this.#copyTimer !== null) clearTimeout(this.#copyTimer);
    this.state.setState({ copied: flagId });
    this.#copyTimer = setTimeout(() => {
      this.#copyTimer = null;
      if (this.#s.copied === flagId) this.state.setState({ copied: null });
    }, COPY_FLAG_MS);
  }

  /** "Close the pad". */
  leave(): void {
    this.flush();
    this.deps.closePad();
  }

  /** The pad goes away: unsaved text is saved, timers end. */
  dispose(): void {
    this.flush();
    if (this.#copyTimer !== null) clearTimeout(this.#copyTimer);
    this.#copyTimer = null;
  }

  #canUseText(): boolean {
    const { active, text } = this.#s;
    return active !== HISTORY_TAB && text.trim() !== "" && !this.deps.rewrites.state.getState().busy;
  }

  /** Makes `id` active with its body, which counts as saved (no save is sent). */
  #activate(id: string): void {
    const body = id === HISTORY_TAB ? "" : (this.tabs().find((t) => t.id === id)?.body ?? "");
    this.state.setState({ active: id, text: body, lastSaved: body });
  }

  /**
   * Keeps the pad on a note: on the first view, and whenever History is active with no note left,
   * the first tab opens or a new note is made; an active tab that left the list gives way to the
   * first one (or History).
   */
  #settleTabs(): void {
    if (!this.#notes) return;
    const tabs = this.tabs();
    if (!this.#s.initialised) {
      this.state.setState({ initialised: true });
      if (this.#s.active === HISTORY_TAB && tabs.length > 0) this.#activate(tabs[0].id);
    } else if (this.#s.active !== HISTORY_TAB && !tabs.some((t) => t.id === this.#s.active)) {
      this.#activate(tabs[0]?.id ?? HISTORY_TAB);
    }
    if (this.#s.active === HISTORY_TAB && this.tabs().length === 0) this.newNote();
  }
}
