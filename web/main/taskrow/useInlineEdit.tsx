// Inline editing of one line of a row (a title or the notes): the line is a button; opening
// swaps it for an editor with the caret where the user asked for it, and closing swaps it back.
// The typed text stays local to the editor until it is committed, so typing never touches the
// store; when the commit's save fails, the editor opens again with that text for another try.
import { useCallback, useLayoutEffect, useRef, useState, type KeyboardEvent, type MouseEvent } from "react";

/** Where the caret goes when the editor opens: an offset, the end, or the whole text selected. */
export type Caret = number | "end" | "all";

export interface InlineEdit {
  editing: boolean;
  /** Opens the editor with `text`; `byKeyboard` brings the focus back to the line when it closes. */
  open(text: string, caret: Caret, byKeyboard: boolean): void;
  /**
   * Ends the editing; the text is handed to `onCommit` when `commit` is true (a commit that answers
   * a promise which rejects opens the editor again with the text). Only the first end counts.
   */
  finish(commit: boolean): void;
  text: string;
  setText(text: string): void;
  /** Goes on the editor: it takes the focus and the caret when it appears. */
  editorRef: (element: HTMLInputElement | HTMLTextAreaElement | null) => void;
  /** Goes on the line's button: the focus returns to it after a keyboard edit. */
  lineRef: (element: HTMLElement | null) => void;
  /** The line's click: opens with the caret at `caret`, by default at the clicked character of `text` (else the end). */
  openFromClick(event: MouseEvent, text: string, caret?: Caret): void;
  /** The line's keys: Enter or F2 on the line itself open with the caret at `caret` (the end by default). */
  openFromKey(event: KeyboardEvent, text: string, caret?: Caret): void;
}

/**
 * The offset in `text` under the pointer when the click landed in the text node that holds
 * exactly `text`; else null.
 */
function clickedOffset(event: MouseEvent, text: string): number | null {
  const doc = document as Document & {
    caretRangeFromPoint?: (x: number, y: number) => Range | null;
    caretPositionFromPoint?: (x: number, y: number) => { offsetNode: Node; offset: number } | null;
  };
  const { clientX: x, clientY: y } = event;
  let node: Node | null = null;
  let offset = 0;
  if (doc.caretPositionFromPoint) {
    const position = doc.caretPositionFromPoint(x, y);
    if (position) [node, offset] = [position.offsetNode, position.offset];
  } else if (doc.caretRangeFromPoint) {
    const range = doc.caretRangeFromPoint(x, y);
    if (range) [node, offset] = [range.startContainer, range.startOffset];
  }
  if (!node || node.nodeType !== Node.TEXT_NODE || node.textContent !== text) return null;
  if (!(event.currentTarget as Node).contains(node)) return null;
  return offset;
}

export function useInlineEdit(onCommit: (text: string) => void | Promise<unknown>): InlineEdit {
  const [editing, setEditing] = useState(false);
  const [text, setText] = useState("");
  const caret = useRef<Caret>("end");
  const byKeyboard = useRef(false);
  const active = useRef(false);
  const line = useRef<HTMLElement | null>(null);
  const returnFocus = useRef(false);
  const commit = useRef(onCommit);
  commit.current = onCommit;
  const typed = useRef("");
  typed.current = text;

  const open = useCallback((value: string, where: Caret, keyboard: boolean) => {
    active.current = true;
    caret.current = where;
    byKeyboard.current = keyboard;
    setText(value);
    setEditing(true);
  }, []);

  const finish = useCallback(
    (save: boolean) => {
      if (!active.current) return;
      active.current = false;
      returnFocus.current = byKeyboard.current;
      setEditing(false);
      if (!save) return;
      const [text, keyboard] = [typed.current, byKeyboard.current];
      const saving = commit.current(text);
      if (saving instanceof Promise) saving.catch(() => open(text, "end", keyboard));
    },
    [open],
  );

  const editorRef = useCallback((element: HTMLInputElement | HTMLTextAreaElement | null) => {
    if (!element) return;
    element.focus();
    const where = caret.current;
    if (where === "all") element.select();
    else {
      const at = where === "end" ? element.value.length : Math.min(where, element.value.length);
      element.setSelectionRange(at, at);
    }
  }, []);

  const lineRef = useCallback((element: HTMLElement | null) => {
    line.current = element;
  }, []);

  // After a keyboard edit, the focus goes back to the line when it fell to the page body.
  useLayoutEffect(() => {
    if (editing || !returnFocus.current) return;
    returnFocus.current = false;
    const focused = document.activeElement;
    if (!focused || focused === document.body) line.current?.focus();
  }, [editing]);

  const openFromClick = useCallback(
    (event: MouseEvent, value: string, where?: Caret) => {
      event.stopPropagation();
      open(value, where ?? clickedOffset(event, value) ?? "end", event.detail === 0);
    },
    [open],
  );

  const openFromKey = useCallback(
    (event: KeyboardEvent, value: string, where: Caret = "end") => {
      if (event.target !== event.currentTarget || (event.key !== "Enter" && event.key !== "F2")) return;
      event.preventDefault();
      event.stopPropagation();
      open(value, where, true);
    },
    [open],
  );

  return { editing, open, finish, text, setText, editorRef, lineRef, openFromClick, openFromKey };
}
