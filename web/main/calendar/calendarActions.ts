// Loading and filtering the calendar. Events load when a calendar opens while the store holds none
// (the sync engine may have filled it already); the stored filters load once per page, on the
// first opening, also when sync filled the events first, so a later filter change never writes
// the defaults over what the user had saved. One `CalendarLoad` per page, among its services.
import { loadEvents } from "../data/repositories/calendar";
import { loadCalendarFilters, saveCalendarFilters, type CalendarFilters } from "./calendarFilters";
import { useCalendarStore } from "./calendarStore";

export interface CalendarLoad {
  /**
   * What an opening calendar loads: the events while the store is unloaded, the stored filters
   * until they were read once. `stillShown` tells whether the view that asked is still there; a
   * result that arrives after it went away is dropped (the next opening asks again). Answers false
   * when the events could not be read (the view shows its note), true otherwise.
   */
  open(stillShown: () => boolean): Promise<boolean>;
  /** Merges a filter change into the filters in force and stores them; a failed write is not reported. */
  changeFilters(changes: Partial<CalendarFilters>): void;
}

declare module "../services/pageServices" {
  interface PageServices {
    calendar: CalendarLoad;
  }
}

export function createCalendarLoad(): CalendarLoad {
  /** Whether this page has its stored filters in the store (read, or changed by the user since). */
  let filtersSettled = false;
  return {
    async open(stillShown) {
      const store = useCalendarStore.getState();
      const needEvents = !store.loaded;
      const needFilters = !filtersSettled;
      if (!needEvents && !needFilters) return true;
      try {
        const [events, filters] = await Promise.all([
          needEvents ? loadEvents() : Promise.resolve(null),
          needFilters ? loadCalendarFilters() : Promise.resolve(null),
        ]);
        if (!stillShown()) return true;
        // The user may have changed a filter while the stored ones were read: the newer choice stays.
        if (filters && !filtersSettled) {
          filtersSettled = true;
          useCalendarStore.getState().setFilters(filters);
        }
        if (events) useCalendarStore.getState().setEvents(events);
        return true;
      } catch (error) {
        console.error("calendar: could not load events", error);
        return false;
      }
    },
    changeFilters(changes) {
      const store = useCalendarStore.getState();
      const filters = { ...store.filters, ...changes };
      filtersSettled = true;
      store.setFilters(filters);
      saveCalendarFilters(filters).catch(() => {});
    },
  };
}

