// The calendar's two small pieces: an item as an inline chip (its time when timed, its title), and
// a filter chip that switches one filter.
import { clockText } from "../dates/times";
import { itemClass, type CalendarItem } from "./calendarItems";

export function CalendarChip({ item }: { item: CalendarItem }) {
  return (
    <span className={itemClass(item)} title={item.title}>
      {item.allDay ? null : <span className="vl-cal-block-time">{clockText(item.startsAt)}</span>}
      <span className="vl-cal-block-title">{item.title}</span>
    </span>
  );
}

export interface FilterChipProps {
  label: string;
  on: boolean;
  /** Called with the inverted value. */
  onToggle: (on: boolean) => void;
}

export function FilterChip({ label, on, onToggle }: FilterChipProps) {
  return (
    <button type="button" className={on ? "vl-cal-chip vl-cal-chip-on" : "vl-cal-chip"} aria-pressed={on} onClick={() => onToggle(!on)}>
      {label}
    </button>
  );
}
