// A one-line text that is a button until edited: a click, Enter or F2 swaps it for a field.
// Enter or leaving the field commits, Escape abandons. Used for task titles, section titles and
// project steps.
import type { KeyboardEvent, ReactNode } from "react";
import type { Caret, InlineEdit } from "./useInlineEdit";

export interface EditableTitleProps {
  edit: InlineEdit;
  /** The stored text the field opens with. */
  text: string;
  /** The field's accessible name. */
  label: string;
  lineClass: string;
  editorClass: string;
  /** Where the caret goes when opened; by default at the clicked character (clicks) or the end (keys). */
  caret?: Caret;
  title?: string;
  /** What the line shows; the text itself by default. */
  children?: ReactNode;
}

/** Enter commits, Escape abandons (and goes no further, so nothing else closes with it). */
export function titleKeys(event: KeyboardEvent, finish: (commit: boolean) => void) {
  if (event.key === "Enter") {
    event.preventDefault();
    finish(true);
  } else if (event.key === "Escape") {
    event.preventDefault();
    event.stopPropagation();
    finish(false);
  }
}

/**
 * A note editor's keys: Ctrl+Enter (or the command key) commits, Escape abandons. No
 * stopPropagation on the commit: Ctrl+Enter may also mean something to the list around it.
 */
export function notesKeys(event: KeyboardEvent, finish: (commit: boolean) => void) {
  if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
    event.preventDefault();
    finish(true);
  } else if (event.key === "Escape") {
    event.preventDefault();
    event.stopPropagation();
    finish(false);
  }
}

export function EditableTitle({ edit, text, label, lineClass, editorClass, caret, title, children }: EditableTitleProps) {
  if (edit.editing) {
    return (
      <input
        ref={edit.editorRef}
        className={editorClass}
        aria-label={label}
        value={edit.text}
        onClick={(e) => e.stopPropagation()}
        onChange={(e) => edit.setText(e.currentTarget.value)}
        onKeyDown={(e) => titleKeys(e, edit.finish)}
        onBlur={() => edit.finish(true)}
      />
    );
  }
  return (
    <button
      ref={edit.lineRef}
      type="button"
      className={lineClass}
      title={title}
      onClick={(e) => edit.openFromClick(e, text, caret)}
      onKeyDown={(e) => edit.openFromKey(e, text, caret)}
    >
      {children ?? text}
    </button>
  );
}
