// The due date field of the task dialogs (the classic Task settings and the golden detail): a text
// field for the local calendar day, empty without a due date, and a button that opens the date
// picker's month grid. A typed date ("YYYY-MM-DD") is taken on Enter or when the field is left; a
// text that is not a day, or a year too far away, is refused and nothing is stored (Enter marks
// the field, leaving it puts the stored day back). The web view's own date input is not used: it
// draws today's date in an empty field and does not take typed digits.
import { useCallback, useRef, useState, type KeyboardEvent } from "react";
import { readDue } from "../data/dueTime";
import { startOfDay, type Day } from "../dates/days";
import { DayPickerPopup, useDismissPopup } from "../calendar/DayPickerPopup";
import { CalendarGlyph } from "../ui/glyphs";
import { dueAtOfDay, dueFieldValue, typedDueAt } from "./rowLogic";
import "../ui/stepButton.css";
import "./dueDate.css";

export const DUE_FORMAT = "YYYY-MM-DD";

export interface DueDateFieldProps {
  dueAt: string | undefined;
  /** A new due time (09:00 local on the chosen day), or undefined when the field was emptied. */
  onChange: (dueAt: string | undefined) => void;
  /** The field's class (the look of its dialog). */
  inputClass: string;
  /** The field's id, for a label of the dialog's own. */
  id?: string;
  /** The field's accessible name when no label names it. */
  label?: string;
}

function dueDay(dueAt: string | undefined): Day | null {
  const due = readDue(dueAt);
  return due ? startOfDay(due) : null;
}

export function DueDateField({ dueAt, onChange, inputClass, id, label }: DueDateFieldProps) {
  const [draft, setDraft] = useState<string | null>(null);
  const [refused, setRefused] = useState(false);
  const [open, setOpen] = useState(false);
  const owner = useRef<HTMLDivElement>(null);
  useDismissPopup(open, owner, useCallback(() => setOpen(false), []));
  const shown = dueFieldValue(dueAt);

  const store = (next: string | undefined) => {
    // The same day again writes nothing (a due time from elsewhere keeps its hour).
    if (next === undefined ? dueAt !== undefined : dueFieldValue(next) !== shown) onChange(next);
  };

  /** Takes the typed text; answers false when it is refused. */
  const commit = (): boolean => {
    if (draft === null) return true;
    const next = typedDueAt(draft, new Date());
    if (next === null) return false;
    setDraft(null);
    setRefused(false);
    store(next);
    return true;
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      setRefused(!commit());
    } else if (event.key === "Escape" && draft !== null) {
      // Abandons the typing only; the dialog around stays open.
      event.preventDefault();
      event.stopPropagation();
      setDraft(null);
      setRefused(false);
    }
  };

  const pick = (day: Day) => {
    setOpen(false);
    setDraft(null);
    setRefused(false);
    store(dueAtOfDay(day));
  };

  return (
    <div className="vl-due" ref={owner}>
      <input
        id={id}
        type="text"
        className={inputClass}
        aria-label={label}
        aria-invalid={refused || undefined}
        inputMode="numeric"
        autoComplete="off"
        spellCheck={false}
        placeholder={DUE_FORMAT}
        value={draft ?? shown}
        onChange={(e) => {
          setDraft(e.currentTarget.value);
          setRefused(false);
        }}
        onKeyDown={onKeyDown}
        onBlur={() => {
          if (!commit()) setDraft(null);
          setRefused(false);
        }}
      />
      <button
        type="button"
        className="vl-step vl-due-pick"
        aria-label="Pick a date"
        title="Pick a date"
        aria-haspopup="dialog"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
      >
        <CalendarGlyph />
      </button>
      {open ? <DayPickerPopup selected={dueDay(dueAt)} today={startOfDay(new Date())} onPick={pick} /> : null}
    </div>
  );
}
