// The week in view as hours: a header of the seven days, a row of all-day items, then each day's
// timed items in a 24-hour column at 55 px an hour, side by side where they overlap. An item that
// runs past midnight shows on both days, clipped to each.
import { addDays, dayKey, sameDay, startOfWeek } from "../dates/days";
import { assignLanes } from "../dates/lanes";
import { clockText, hhmmOfMinutes } from "../dates/times";
import { ScrollRegion } from "../ui/ScrollRegion";
import { CalendarChip } from "./CalendarChip";
import { itemClass, itemGeometry, timedItemsOnDay, type CalendarItem, type TimedItem } from "./calendarItems";
import { shortDayLabel } from "./calendarTitles";

/** The week grid's fixed hour height, the day planner's default. */
export const WEEK_HOUR_PX = 55;
const HOURS = Array.from({ length: 24 }, (_, hour) => hour);

export interface WeekGridProps {
  /** A day of the week in view. */
  anchor: Date;
  timed: readonly TimedItem[];
  today: Date;
}

export function WeekGrid({ anchor, timed, today }: WeekGridProps) {
  const monday = startOfWeek(anchor);
  const days = Array.from({ length: 7 }, (_, i) => addDays(monday, i));
  const onDays = days.map((day) => timedItemsOnDay(timed, day));

  return (
    <ScrollRegion className="vl-cal-week-view" label="Week">
      <div className="vl-cal-week-head">
        <span className="vl-cal-gutter" />
        {days.map((day) => (
          <span key={dayKey(day)} className={sameDay(day, today) ? "vl-cal-week-day vl-cal-week-day-today" : "vl-cal-week-day"}>
            {shortDayLabel(day)}
          </span>
        ))}
      </div>
      <div className="vl-cal-allday">
        <span className="vl-cal-gutter" />
        {days.map((day, i) => (
          <div key={dayKey(day)} className="vl-cal-allday-cell">
            {onDays[i]
              .filter((item) => item.allDay)
              .map((item) => (
                <CalendarChip key={item.id} item={item} />
              ))}
          </div>
        ))}
      </div>
      <div className="vl-cal-grid" style={{ height: 24 * WEEK_HOUR_PX }}>
        <div className="vl-cal-gutter vl-cal-hours">
          {HOURS.map((hour) => (
            <span key={hour} className="vl-cal-hour" style={{ top: hour * WEEK_HOUR_PX }}>
              {hhmmOfMinutes(hour * 60)}
            </span>
          ))}
        </div>
        {days.map((day, i) => (
          <DayColumn key={dayKey(day)} day={day} items={onDays[i]} />
        ))}
      </div>
      <p className="vl-cal-note">The grid runs the whole day, midnight to midnight — the same window the day rail uses.</p>
    </ScrollRegion>
  );
}

/** One day's hour column: a rule at every hour and the day's timed items, laid out in lanes by their full times. */
function DayColumn({ day, items }: { day: Date; items: CalendarItem[] }) {
  const placed = items
    .map((item) => ({ item, geometry: itemGeometry(item, WEEK_HOUR_PX, day) }))
    .filter((p): p is { item: CalendarItem; geometry: { top: number; height: number } } => p.geometry !== null && p.geometry.height > 0);
  const lanes = assignLanes(placed, ({ item }) => ({ start: Date.parse(item.startsAt), end: Date.parse(item.endsAt) }));
  return (
    <div className="vl-cal-col">
      {HOURS.map((hour) => (
        <span key={hour} className="vl-cal-rule" style={{ top: hour * WEEK_HOUR_PX }} />
      ))}
      {placed.map(({ item, geometry }, i) => {
        const { lane, lanes: count } = lanes[i] ?? { lane: 0, lanes: 1 };
        const share = lane / count;
        const time = clockText(item.startsAt);
        return (
          <div
            key={item.id}
            className={itemClass(item)}
            title={`${time} ${item.title}`}
            style={{
              top: geometry.top,
              height: geometry.height,
              left: `calc(${share * 100}% + 2px)`,
              width: `calc(${(1 - share) * 100}% - 4px)`,
              zIndex: lane + 1,
            }}
          >
            <span className="vl-cal-block-time">{time}</span>
            <span className="vl-cal-block-title">{item.title}</span>
          </div>
        );
      })}
    </div>
  );
}
