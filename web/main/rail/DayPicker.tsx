// The day picker: a stepper over local calendar days (previous, the day's name, next, and a way
// back to today) whose name opens a month grid with quick choices. Days are local midnights; the
// picker never steps by a fixed number of milliseconds. Days with planned work get a dot.
import { memo, useCallback, useMemo, useRef, useState } from "react";
import type { Task } from "../data/records";
import { addDays, sameDay, startOfDay, type Day } from "../dates/days";
import { dayLabel, plannedDayKeys } from "../calendar/dayLabels";
import { DayPickerPopup, useDismissPopup } from "../calendar/DayPickerPopup";

export interface DayPickerProps {
  selected: Day;
  onPick: (day: Day) => void;
  /** The tasks whose planned days get a dot. */
  tasks: readonly Task[];
}

export const DayPicker = memo(function DayPicker({ selected, onPick, tasks }: DayPickerProps) {
  const today = startOfDay(new Date());
  const [open, setOpen] = useState(false);
  const picker = useRef<HTMLDivElement>(null);
  const planned = useMemo(() => plannedDayKeys(tasks), [tasks]);
  useDismissPopup(open, picker, useCallback(() => setOpen(false), []));

  const pickAndClose = (day: Day) => {
    setOpen(false);
    onPick(day);
  };

  return (
    <div className="vl-daypick" ref={picker}>
      <div className="vl-daypick-stepper">
        <button type="button" className="vl-step vl-daypick-step" aria-label="Previous day" onClick={() => onPick(addDays(selected, -1))}>
          ‹
        </button>
        <button
          type="button"
          className="vl-daypick-label"
          title="Pick a date"
          aria-haspopup="dialog"
          aria-expanded={open}
          onClick={() => setOpen((o) => !o)}
        >
          {dayLabel(selected, today)}
        </button>
        <button type="button" className="vl-step vl-daypick-step" aria-label="Next day" onClick={() => onPick(addDays(selected, 1))}>
          ›
        </button>
        {sameDay(selected, today) ? null : (
          <button type="button" className="vl-daypick-today" onClick={() => onPick(today)}>
            Today
          </button>
        )}
      </div>
      {open ? <DayPickerPopup selected={selected} today={today} marked={planned} onPick={pickAndClose} /> : null}
    </div>
  );
});
