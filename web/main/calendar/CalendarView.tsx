// Tasks and events on a month grid or a week of hours, for every case (the Calendar destination)
// or for one case (its Calendar tab). Read-only: it navigates and filters. The view mode, the date
// in view and the filters live in the calendar store, shared by every calendar of the page; the
// filters are also stored.
//
//   <CalendarView caseId={null} />      every case
//   <CalendarView caseId="tasks" />     one case
import { useEffect, useMemo, useState } from "react";
import { useStore } from "../data/store";
import { addDays, addMonths } from "../dates/days";
import { useServices } from "../services/pageServices";
import { useNow } from "../ui/useNow";
import { FilterChip } from "./CalendarChip";
import { calendarItems, readItemTimes, type CalendarScope } from "./calendarItems";
import { useCalendarStore, type CalendarViewMode } from "./calendarStore";
import { calendarTitle } from "./calendarTitles";
import { MonthGrid } from "./MonthGrid";
import { WeekGrid } from "./WeekGrid";
import "./calendar.css";

export interface CalendarViewProps {
  /** The case whose calendar this is; null for every case. */
  caseId: CalendarScope;
}

const MODES: ReadonlyArray<[CalendarViewMode, string]> = [
  ["month", "Month"],
  ["week", "Week"],
];
const TODAY_TICK_MS = 60_000;

export const LOAD_FAILED_NOTE = "Could not read your events. Tasks still show. Open the calendar again to retry.";

export function CalendarView({ caseId }: CalendarViewProps) {
  const tasks = useStore((s) => s.tasks);
  const cases = useStore((s) => s.cases);
  const { events, loaded, filters, viewMode, anchor, setViewMode, setAnchor } = useCalendarStore();
  const [failed, setFailed] = useState(false);
  const today = useNow(TODAY_TICK_MS);
  const { calendar } = useServices();
  const changeFilters = calendar.changeFilters;

  useEffect(() => {
    let shown = true;
    void calendar.open(() => shown).then((ok) => {
      if (shown && !ok) setFailed(true);
    });
    return () => {
      shown = false;
    };
  }, [calendar]);

  const items = useMemo(() => calendarItems(tasks, events, caseId, filters), [tasks, events, caseId, filters]);
  const timed = useMemo(() => readItemTimes(items), [items]);

  const step = (n: 1 | -1) => setAnchor(viewMode === "month" ? addMonths(anchor, n) : addDays(anchor, 7 * n));
  const unit = viewMode === "month" ? "month" : "week";

  return (
    <section className="vl-cal" aria-label="Calendar">
      <header className="vl-cal-head">
        <div className="vl-cal-nav">
          <button type="button" className="vl-cal-step" aria-label={`Previous ${unit}`} onClick={() => step(-1)}>
            ‹
          </button>
          <button type="button" className="vl-cal-step" aria-label={`Next ${unit}`} onClick={() => step(1)}>
            ›
          </button>
          <button type="button" className="vl-cal-today-btn" onClick={() => setAnchor(new Date())}>
            Today
          </button>
          <h2 className="vl-cal-title">{calendarTitle(viewMode, anchor)}</h2>
        </div>
        <div className="vl-cal-modes" role="tablist" aria-label="Calendar view">
          {MODES.map(([mode, label]) => (
            <button
              key={mode}
              type="button"
              role="tab"
              aria-selected={viewMode === mode}
              className={viewMode === mode ? "vl-cal-mode vl-cal-mode-on" : "vl-cal-mode"}
              onClick={() => setViewMode(mode)}
            >
              {label}
            </button>
          ))}
        </div>
      </header>
      <div className="vl-cal-filters">
        <FilterChip label="Tasks" on={filters.showTasks} onToggle={(on) => changeFilters({ showTasks: on })} />
        <FilterChip label="Done" on={filters.showCompleted} onToggle={(on) => changeFilters({ showCompleted: on })} />
        <FilterChip label="Flagged only" on={filters.flaggedOnly} onToggle={(on) => changeFilters({ flaggedOnly: on })} />
        <FilterChip label="Subscribed" on={filters.showFeeds} onToggle={(on) => changeFilters({ showFeeds: on })} />
        {caseId === null && cases.length > 0 ? (
          <>
            <span className="vl-cal-filter-sep" aria-hidden="true" />
            <FilterChip label="All cases" on={filters.caseIds === null} onToggle={(on) => changeFilters({ caseIds: on ? null : [] })} />
            {filters.caseIds !== null
              ? cases.map((c) => {
                  const chosen = (filters.caseIds ?? []).includes(c.id);
                  return (
                    <FilterChip
                      key={c.id}
                      label={c.name}
                      on={chosen}
                      onToggle={() => {
                        const ids = filters.caseIds ?? [];
                        changeFilters({ caseIds: chosen ? ids.filter((id) => id !== c.id) : [...ids, c.id] });
                      }}
                    />
                  );
                })
              : null}
          </>
        ) : null}
      </div>
      {failed && !loaded ? (
        <p className="vl-cal-note" role="status">
          {LOAD_FAILED_NOTE}
        </p>
      ) : null}
      {viewMode === "month" ? <MonthGrid anchor={anchor} timed={timed} today={today} onPickDay={setAnchor} /> : <WeekGrid anchor={anchor} timed={timed} today={today} />}
    </section>
  );
}
