// The date picker's pop-up: a month grid (Monday first, six weeks) with month steps and quick
// choices, and the way it closes (a press outside its owner, or Escape). The planner rail's day
// picker and the task dialogs' due date field open it.
import { useEffect, useState, type RefObject } from "react";
import { addDays, addMonths, dayKey, monthGrid, sameDay, type Day } from "../dates/days";
import { fullDateLabel, monthTitle } from "./dayLabels";
import "../ui/stepButton.css";
import "./daypicker.css";

const WEEKDAY_LETTERS = ["M", "T", "W", "T", "F", "S", "S"];
const NO_DAYS: ReadonlySet<string> = new Set();

export interface DayPickerPopupProps {
  /** The day marked as chosen, or null for none; the grid opens on its month, else today's. */
  selected: Day | null;
  today: Day;
  /** Days (as `dayKey`s) that get a dot. */
  marked?: ReadonlySet<string>;
  onPick: (day: Day) => void;
}

export function DayPickerPopup({ selected, today, marked = NO_DAYS, onPick }: DayPickerPopupProps) {
  const shownFirst = (selected ?? today).getTime();
  const [month, setMonth] = useState<Day>(() => new Date(shownFirst));
  useEffect(() => setMonth(new Date(shownFirst)), [shownFirst]);
  return (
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
            aria-current={selected && sameDay(day, selected) ? "date" : undefined}
            aria-label={fullDateLabel(day)}
            onClick={() => onPick(day)}
          >
            {day.getDate()}
            {marked.has(dayKey(day)) ? <span className="vl-daypick-dot" aria-hidden="true" /> : null}
          </button>
        ))}
      </div>
      <div className="vl-daypick-foot">
        <button type="button" onClick={() => onPick(today)}>
          Today
        </button>
        <button type="button" onClick={() => onPick(addDays(today, 1))}>
          Tomorrow
        </button>
        <button type="button" onClick={() => onPick(addDays(today, 7))}>
          Next week
        </button>
      </div>
    </div>
  );
}

/**
 * While `open`, a press outside `owner` or Escape calls `close`. Escape is taken on the window
 * before anything else hears it, so a dialog around the owner stays open.
 */
export function useDismissPopup(open: boolean, owner: RefObject<HTMLElement | null>, close: () => void): void {
  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.stopPropagation();
      close();
    };
    const onPress = (event: PointerEvent) => {
      if (owner.current && !owner.current.contains(event.target as Node)) close();
    };
    window.addEventListener("keydown", onKey, true);
    document.addEventListener("pointerdown", onPress, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      document.removeEventListener("pointerdown", onPress, true);
    };
  }, [open, owner, close]);
}
