// Six weeks of the month in view, Monday first. Each day shows as many items as its cell has
// rows for (measured from the grid's height) and "+{n} more" for the rest, which opens the day's
// whole list out of that button. A double-click on a day brings it into view.
import { useLayoutEffect, useRef, useState, type MouseEvent } from "react";
import { dayKey, monthGrid, sameDay } from "../dates/days";
import { clockText } from "../dates/times";
import { activationOf, anchorFrom } from "../morph/anchor";
import { OriginMorph } from "../morph/OriginMorph";
import { MenuItem } from "../ui/ContextMenu";
import type { MorphAnchor } from "../ui/morphAnchor";
import { CalendarChip } from "./CalendarChip";
import { fitInCell, timedItemsOnDay, type CalendarItem, type TimedItem } from "./calendarItems";

const WEEKDAYS = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"];
const WEEKS = 6;
/** A cell's day number takes this much of its height; each item row this much. */
const DAY_NUMBER_PX = 22;
const ITEM_ROW_PX = 20;
/** Rows a cell offers before the grid was measured. */
export const UNMEASURED_CAPACITY = 3;

/** The item rows a month cell has room for, given the weeks' container height. */
export const cellCapacity = (containerHeight: number): number => Math.max(1, Math.floor((containerHeight / WEEKS - DAY_NUMBER_PX) / ITEM_ROW_PX));

/** A day's entry in the "more" list: the title for an all-day item, else the time, two spaces and the title. */
export const moreEntryText = (item: CalendarItem): string => (item.allDay ? item.title : `${clockText(item.startsAt)}  ${item.title}`);

export interface MonthGridProps {
  /** A day of the month in view. */
  anchor: Date;
  timed: readonly TimedItem[];
  today: Date;
  onPickDay: (day: Date) => void;
}

interface More {
  key: string;
  items: CalendarItem[];
  anchor: MorphAnchor;
}

export function MonthGrid({ anchor, timed, today, onPickDay }: MonthGridProps) {
  const weeks = useRef<HTMLDivElement>(null);
  const [capacity, setCapacity] = useState(UNMEASURED_CAPACITY);
  // The list shown (kept while it closes) and whether it is open.
  const [more, setMore] = useState<More | null>(null);
  const [moreOpen, setMoreOpen] = useState<string | null>(null);

  useLayoutEffect(() => {
    const el = weeks.current;
    if (!el) return;
    const measure = () => setCapacity(cellCapacity(el.clientHeight));
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const sizes = new ResizeObserver(measure);
    sizes.observe(el);
    return () => sizes.disconnect();
  }, []);

  const days = monthGrid(anchor);
  const month = anchor.getMonth();
  const openMore = (event: MouseEvent<HTMLButtonElement>, day: Date, items: CalendarItem[]) => {
    const key = dayKey(day);
    setMore({ key, items, anchor: anchorFrom(event.currentTarget, activationOf(event)) });
    setMoreOpen(key);
  };

  return (
    <div className="vl-cal-month">
      <div className="vl-cal-weekdays" aria-hidden="true">
        {WEEKDAYS.map((name) => (
          <span key={name}>{name}</span>
        ))}
      </div>
      <div ref={weeks} className="vl-cal-weeks">
        {Array.from({ length: WEEKS }, (_, week) => (
          <div key={week} className="vl-cal-week">
            {days.slice(week * 7, week * 7 + 7).map((day) => {
              const { shown, more: hidden } = fitInCell(timedItemsOnDay(timed, day), capacity);
              const classes = ["vl-cal-day", day.getMonth() !== month ? "vl-cal-day-outside" : "", sameDay(day, today) ? "vl-cal-day-today" : ""];
              return (
                <div key={dayKey(day)} className={classes.filter(Boolean).join(" ")} data-day={dayKey(day)} onDoubleClick={() => onPickDay(day)}>
                  <span className="vl-cal-daynum">{day.getDate()}</span>
                  {shown.map((item) => (
                    <CalendarChip key={item.id} item={item} />
                  ))}
                  {hidden > 0 ? (
                    <button type="button" className="vl-cal-more" onClick={(event) => openMore(event, day, timedItemsOnDay(timed, day))}>
                      {`+${hidden} more`}
                    </button>
                  ) : null}
                </div>
              );
            })}
          </div>
        ))}
      </div>
      <OriginMorph openKey={moreOpen} anchor={more?.anchor ?? null} profile="calendar-more" onCloseRequest={() => setMoreOpen(null)}>
        {({ retainedKey, surfaceRef, close }) => (
          <div ref={surfaceRef} className="vl-surface vl-surface-menu vl-ctx vl-ctx-morph" role="menu" aria-label="More on this day">
            {more && more.key === retainedKey
              ? more.items.map((item) => (
                  <MenuItem key={item.id} onSelect={close}>
                    {moreEntryText(item)}
                  </MenuItem>
                ))
              : null}
          </div>
        )}
      </OriginMorph>
    </div>
  );
}
