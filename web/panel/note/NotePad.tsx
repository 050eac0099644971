// The note pad: tabbed plain-text notes with light Markdown formatting, saved as the user types,
// rewritten by the AI or sent to the main window to make tasks from, and History. The pad edits
// plain text; it never renders Markdown. State and actions: notePadModel.ts.
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { useStore } from "zustand";
import type { RewriteStyle } from "../../shared/panel/protocol";
import { sendPanelIntent } from "../../shared/panel/sendIntent";
import { NOTE_SIZE } from "../../shared/panel/config";
import { isDragPress, usePanelPage } from "../pageContext";
import { usePanelStore } from "../panelStore";
import { copyText } from "./copyText";
import { HistoryList } from "./HistoryList";
import { HISTORY_TAB, NotePadModel, shownTabs, type PadFormat } from "./notePadModel";

const icon = (children: ReactNode) => (
  <svg width="16" height="16" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
    {children}
  </svg>
);
const ICONS = {
  cross: icon(<path d="M4.5 4.5l7 7M11.5 4.5l-7 7" />),
  plus: icon(<path d="M8 3v10M3 8h10" />),
  bullet: icon(<path d="M6.5 4.5H13M6.5 8H13M6.5 11.5H13M3 4.5h.01M3 8h.01M3 11.5h.01" />),
  checklist: icon(<path d="M2.5 4.5l1.2 1.2L6 3.4M8 4.5h5.5M2.5 10.5h3v3h-3zM8 12h5.5" />),
  link: icon(<path d="M7 9a2.5 2.5 0 0 0 3.5 0l2-2a2.5 2.5 0 0 0-3.5-3.5l-.7.7M9 7a2.5 2.5 0 0 0-3.5 0l-2 2A2.5 2.5 0 0 0 7 12.5l.7-.7" />),
  copy: icon(<path d="M5.5 5.5h7v7h-7zM3.5 10.5v-7h7" />),
  tick: icon(<path d="M3.5 8.5l3 3 6-7" />),
  smaller: icon(<path d="M9.5 6.5l4-4M9.5 6.5V3.5M9.5 6.5h3M6.5 9.5l-4 4M6.5 9.5v3M6.5 9.5h-3" />),
  bigger: icon(<path d="M13.5 2.5l-4 4M13.5 2.5v3M13.5 2.5h-3M2.5 13.5l4-4M2.5 13.5v-3M2.5 13.5h3" />),
  leave: icon(<path d="M3 8h8M8 4.5L11.5 8 8 11.5M13.5 3v10" />),
  again: icon(<path d="M12.5 8a4.5 4.5 0 1 1-1.3-3.2M12.5 2.5v2.8H9.7" />),
};

const FORMAT_BUTTONS: ReadonlyArray<{ kind: PadFormat; hint: string; glyph?: string; icon?: ReactNode }> = [
  { kind: "bold", hint: "Bold", glyph: "B" },
  { kind: "italic", hint: "Italic", glyph: "I" },
  { kind: "heading", hint: "Heading", glyph: "H" },
  { kind: "bullet", hint: "Bullet list", icon: ICONS.bullet },
  { kind: "checkbox", hint: "Checklist", icon: ICONS.checklist },
  { kind: "link", hint: "Link", icon: ICONS.link },
];

const REWRITE_BUTTONS: ReadonlyArray<{ label: string; style: RewriteStyle }> = [
  { label: "Shorter", style: "concise" },
  { label: "Formal", style: "professional" },
  { label: "Casual", style: "casual" },
];

const SHORTCUT_FORMATS: Record<string, PadFormat> = { b: "bold", i: "italic", k: "link" };

/** Toolbar buttons leave the focus in the editor. */
const keepFocus = (event: { preventDefault(): void }) => event.preventDefault();

function useNotePadModel(): NotePadModel {
  const { rewrites } = usePanelPage();
  const [model] = useState(
    () =>
      new NotePadModel({
        send: sendPanelIntent,
        newId: () => crypto.randomUUID(),
        copy: (text) => copyText(text),
        rewrites,
        closePad: () => {
          const state = usePanelStore.getState();
          state.setSurface("brief");
          state.dispatch("dismiss");
        },
      }),
  );
  const notes = usePanelStore((s) => s.snapshot?.notes ?? null);
  useLayoutEffect(() => model.syncNotes(notes), [model, notes]);
  useEffect(() => rewrites.onRewritten((note) => model.rewritten(note)), [model, rewrites]);
  useEffect(() => () => model.dispose(), [model]);
  return model;
}

export function NotePad() {
  const { drag, rewrites } = usePanelPage();
  const model = useNotePadModel();
  const { active, text, copied, lastStyle, focusRequests, pending, closing } = useStore(model.state);
  const { busy, notice } = useStore(rewrites.state);
  const notes = usePanelStore((s) => s.snapshot?.notes ?? null);
  const history = notes?.history ?? [];
  const noteSize = usePanelStore((s) => s.config.noteSize);
  const noteResize = usePanelStore((s) => s.config.noteResize);
  const chord = usePanelStore((s) => (s.config.dictation ? (s.config.hotkeys[0] ?? null) : null));
  const tabs = shownTabs(notes, pending, closing);
  const editor = useRef<HTMLTextAreaElement>(null);
  const strip = useRef<HTMLDivElement>(null);
  const onHistory = active === HISTORY_TAB;
  const blank = text.trim() === "";

  const focusEditor = (selection?: { start: number; end: number }) =>
    requestAnimationFrame(() => {
      const el = editor.current;
      if (!el) return;
      el.focus();
      if (selection) el.setSelectionRange(selection.start, selection.end);
    });
  useEffect(() => {
    if (focusRequests > 0) focusEditor();
  }, [focusRequests]);
  // The active tab is scrolled into the strip's view (a new note is added at its end). The strip
  // is its tabs' offset parent.
  useLayoutEffect(() => {
    const box = strip.current;
    const tab = box?.querySelector<HTMLElement>(".vl-note-tab.is-on");
    if (!box || !tab) return;
    if (tab.offsetLeft < box.scrollLeft) box.scrollLeft = tab.offsetLeft;
    else if (tab.offsetLeft + tab.offsetWidth > box.scrollLeft + box.clientWidth) box.scrollLeft = tab.offsetLeft + tab.offsetWidth - box.clientWidth;
  }, [active, tabs.length]);

  const format = (kind: PadFormat) => {
    const el = editor.current;
    if (!el) return;
    const result = model.format(kind, { start: el.selectionStart, end: el.selectionEnd });
    if (result) focusEditor(result);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.nativeEvent.isComposing) return;
    const command = event.ctrlKey || event.metaKey;
    if (!command) return;
    if (event.key === "Enter") {
      event.preventDefault();
      model.send();
      return;
    }
    const kind = SHORTCUT_FORMATS[event.key.toLowerCase()];
    if (kind && !event.altKey) {
      event.preventDefault();
      format(kind);
    }
  };

  return (
    <div
      className="vl-panel-card is-active vl-note-pad"
      onMouseDown={(event) => {
        if (isDragPress(event)) drag.begin();
      }}
    >
      <div className="vl-note-tabs" role="tablist" aria-label="Notes">
        <div ref={strip} className="vl-note-tab-strip">
          {tabs.map((tab) => {
            const title = tab.title || "Untitled";
            return (
              <div key={tab.id} className={`vl-note-tab${tab.id === active ? " is-on" : ""}`}>
                <button
                  type="button"
                  role="tab"
                  aria-selected={tab.id === active}
                  className="vl-note-tab-label"
                  title={title}
                  onClick={() => model.select(tab.id)}
                >
                  {title}
                </button>
                <button
                  type="button"
                  className="vl-note-tab-x"
                  aria-label={`Delete ${tab.title || "this note"}`}
                  onClick={() => model.closeTab(tab.id)}
                >
                  {ICONS.cross}
                </button>
              </div>
            );
          })}
        </div>
        <button type="button" className="vl-note-new" aria-label="New note" title="New note" onClick={() => model.newNote()}>
          {ICONS.plus}
        </button>
        <button
          type="button"
          role="tab"
          aria-selected={onHistory}
          className={`vl-note-tab-pin${onHistory ? " is-on" : ""}`}
          title="Deleted notes and captures that failed"
          onClick={() => model.select(HISTORY_TAB)}
        >
          History
          {history.length > 0 && <span className="vl-note-tab-count">{history.length}</span>}
        </button>
      </div>

      <div className="vl-note-bar">
        {FORMAT_BUTTONS.map(({ kind, hint, glyph, icon }) => (
          <button
            key={kind}
            type="button"
            className={glyph ? `vl-note-btn vl-note-glyph is-${kind}` : "vl-note-btn"}
            aria-label={hint}
            title={hint}
            disabled={onHistory || busy}
            onMouseDown={keepFocus}
            onClick={() => format(kind)}
          >
            {glyph ?? icon}
          </button>
        ))}
        <span className="vl-note-bar-gap" />
        <button
          type="button"
          className={`vl-note-btn vl-note-copy${copied === active ? " is-done" : ""}`}
          aria-label={copied === active ? "Copied" : "Copy"}
          title={copied === active ? "Copied" : "Copy the whole note"}
          disabled={onHistory || busy}
          onMouseDown={keepFocus}
          onClick={() => void model.copy(text, active)}
        >
          {copied === active ? ICONS.tick : ICONS.copy}
        </button>
        {noteResize && (
          <>
            <button
              type="button"
              className="vl-note-btn"
              aria-label="Make the pad smaller"
              title="Smaller"
              disabled={noteSize <= NOTE_SIZE.min}
              onMouseDown={keepFocus}
              onClick={() => sendPanelIntent({ kind: "note-size", step: noteSize - 1 })}
            >
              {ICONS.smaller}
            </button>
            <button
              type="button"
              className="vl-note-btn"
              aria-label="Make the pad bigger"
              title="Bigger"
              disabled={noteSize >= NOTE_SIZE.max}
              onMouseDown={keepFocus}
              onClick={() => sendPanelIntent({ kind: "note-size", step: noteSize + 1 })}
            >
              {ICONS.bigger}
            </button>
          </>
        )}
        <button
          type="button"
          className="vl-note-btn vl-note-leave"
          aria-label="Close the pad"
          title="Close the pad"
          onMouseDown={keepFocus}
          onClick={() => model.leave()}
        >
          {ICONS.leave}
        </button>
      </div>

      {onHistory ? (
        <HistoryList items={history} copied={copied} onCopy={(item) => void model.copy(item.text, item.id)} onRestore={(item) => model.restore(item)} />
      ) : (
        <textarea
          ref={editor}
          className="vl-note-editor"
          spellCheck
          placeholder="Milk, and ring the dentist…"
          value={text}
          disabled={busy}
          onChange={(event) => model.type(event.target.value)}
          onBlur={() => model.flush()}
          onKeyDown={onKeyDown}
        />
      )}

      <div className="vl-note-foot">
        <div className="vl-note-ai">
          {REWRITE_BUTTONS.map(({ label, style }) => (
            <button
              key={style}
              type="button"
              className="vl-note-ai-btn"
              disabled={busy || blank || onHistory}
              onMouseDown={keepFocus}
              onClick={() => model.rewrite(style)}
            >
              {label}
            </button>
          ))}
          <button
            type="button"
            className="vl-note-ai-btn vl-note-again"
            aria-label="Try that again"
            title="Try that again"
            disabled={busy || blank || onHistory || lastStyle === null}
            onMouseDown={keepFocus}
            onClick={() => model.rewrite(null)}
          >
            {ICONS.again}
          </button>
          <span className="vl-note-ai-note">{busy ? "Rewriting…" : notice}</span>
        </div>
        <div className="vl-note-send-row">
          {chord && (
            <span className="vl-note-hint">
              Hold <kbd className="vl-note-kbd">{chord}</kbd> to speak
            </span>
          )}
          <button
            type="button"
            className="vl-note-send"
            title="Send this note to Yoxel to make tasks from"
            disabled={blank || onHistory || busy}
            onMouseDown={keepFocus}
            onClick={() => model.send()}
          >
            Send
          </button>
        </div>
      </div>
    </div>
  );
}
