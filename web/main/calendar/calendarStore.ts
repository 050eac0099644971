// The calendar's own state store, beside the main store: the events and feeds (the sync engine
// refreshes them through setEvents and setFeeds), and what the calendar shows (filters, month or
// week, the date in view). It lives as long as the page, so the all-cases calendar and every case's
// Calendar tab share one view; only the filters are stored (calendarFilters.ts).
import { create } from "zustand";
import type { CalendarEvent, CalendarFeed } from "../data/records";
import { DEFAULT_FILTERS, type CalendarFilters } from "./calendarFilters";

export type CalendarViewMode = "month" | "week";

export interface CalendarState {
  /** The events that are not deleted. */
  events: CalendarEvent[];
  /** The calendar feeds, held for the sync engine; no view shows them. */
  feeds: CalendarFeed[];
  /** Whether the events were loaded once. */
  loaded: boolean;
  filters: CalendarFilters;
  viewMode: CalendarViewMode;
  /** The date the view shows. */
  anchor: Date;
  setFilters(filters: CalendarFilters): void;
  setViewMode(mode: CalendarViewMode): void;
  setAnchor(anchor: Date): void;
  /** Replaces the events and marks them loaded. */
  setEvents(events: CalendarEvent[]): void;
  setFeeds(feeds: CalendarFeed[]): void;
  /** Replaces the event with its id, or appends it; an event with `deletedAt` is removed instead. */
  upsertEvent(event: CalendarEvent): void;
  removeEvent(id: string): void;
}

/** The store's fields at start. */
export const initialCalendarState = () => ({
  events: [] as CalendarEvent[],
  feeds: [] as CalendarFeed[],
  loaded: false,
  filters: { ...DEFAULT_FILTERS },
  viewMode: "month" as CalendarViewMode,
  anchor: new Date(),
});

export const useCalendarStore = create<CalendarState>()((set) => ({
  ...initialCalendarState(),
  setFilters: (filters) => set({ filters }),
  setViewMode: (viewMode) => set({ viewMode }),
  setAnchor: (anchor) => set({ anchor }),
  setEvents: (events) => set({ events, loaded: true }),
  setFeeds: (feeds) => set({ feeds }),
  upsertEvent: (event) =>
    set((s) => {
      if (event.deletedAt) return { events: s.events.filter((e) => e.id !== event.id) };
      const at = s.events.findIndex((e) => e.id === event.id);
      if (at < 0) return { events: [...s.events, event] };
      const events = [...s.events];
      events[at] = event;
      return { events };
    }),
  removeEvent: (id) => set((s) => ({ events: s.events.filter((e) => e.id !== id) })),
}));
