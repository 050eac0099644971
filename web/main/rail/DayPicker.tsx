// The day picker: a stepper over local calendar days (previous, the day's name, next, and a way
// back to today) whose name opens a month grid with quick choices. Days are local midnights; the
// picker never steps by a fixed number of milliseconds. Days with planned work get a dot.
import { memo, useEffect, useMemo, useRef, useState } from "react";
import type { Task } from "../data/records";
import { addDays, addMonths, dayKey, monthGrid, sameDay, startOfDay, type Day } from "../dates/days";
import { dayLabel, fullDateLabel, monthTitle, plannedDayKeys } from "./dayLabels";
import "../ui/stepButton.css";
import "./daypicker.css";

const WEEKDAY_LETTERS = ["M", "T", "W", "T", "F", "S", "S"];

export interface DayPickerProps {
  selected: Day;
  onPick: (day: Day) => void;
  /** The tasks whose planned days get a dot. */
  tasks: readonly Task[];
}

export const DayPicker = memo(function DayPicker({ selected, onPick, tasks }: DayPickerProps) {
  const today = startOfDay(new Date());
  const [open, setOpen] = useState(false);
  const [month, setMonth] = useState<Day>(selected);
  const picker = useRef<HTMLDivElement>(null);
  const planned = useMemo(() => plannedDayKeys(tasks), [tasks]);

  useEffect(() => setMonth(selected), [selected]);

  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.stopPropagation();
      setOpen(false);
    };
    const onPress = (event: PointerEvent) => {
      if (picker.current && !picker.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("keydown", onKey, true);
    document.addEventListener("pointerdown", onPress, true);
    return () => {
      document.removeEventListener("keydown", onKey, true);
      document.removeEventListener("pointerdown", onPress, true);
    };
  }, [open]);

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
      {open ? (
        <div className="vl-daypick-pop" role="dialog" aria-label="Pick a date">
          <div className="vl-daypick-head">
            <button type="button" className="vl-step vl-daypick-step" aria-label="Previous month" onClick={() => setMonth((m) => addMonths(m, -1))}>
              ‹
            </button>
            <span className="vl-daypick-month">{monthTitle(month)}</span>
            <button type="button" className="vl-step vl-daypick-step" aria-label="Next month" onClick={() => setMonth((m) => addMonths(m, 1))}>
              ›
            </button>
          </div>
          <div className="vl-daypick-grid">
            {WEEKDAY_LETTERS.map((letter, i) => (
              <span key={i} className="vl-daypick-wd" aria-hidden="true">
                {letter}
              </span>
            ))}
            {monthGrid(month).map((day) => (
              <button
                key={dayKey(day)}
                type="button"
                className="vl-daypick-day"
                data-out={day.getMonth() === month.getMonth() ? 0 : 1}
                data-today={sameDay(day, today) ? 1 : 0}
                aria-current={sameDay(day, selected) ? "date" : undefined}
                aria-label={fullDateLabel(day)}
                onClick={() => pickAndClose(day)}
              >
                {day.getDate()}
                {planned.has(dayKey(day)) ? <span className="vl-daypick-dot" aria-hidden="true" /> : null}
              </button>
            ))}
          </div>
          <div className="vl-daypick-foot">
            <button type="button" onClick={() => pickAndClose(today)}>
              Today
            </button>
            <button type="button" onClick={() => pickAndClose(addDays(today, 1))}>
              Tomorrow
            </button>
            <button type="button" onClick={() => pickAndClose(addDays(today, 7))}>
              Next week
            </button>
          </div>
        </div>
      ) : null}
    </div>
  );
});
