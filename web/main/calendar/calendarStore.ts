// The calendar's own state store, beside the main store: the events and feeds the sync engine
// loads. The calendar view adds its filters, view mode and anchor here when it is built.
import { create } from "zustand";
import type { CalendarEvent, CalendarFeed } from "../data/records";

export interface CalendarState {
  /** The events that are not deleted. */
  events: CalendarEvent[];
  /** The calendar feeds, held for the sync engine; no view shows them. */
  feeds: CalendarFeed[];
  /** Whether the events were loaded once. */
  loaded: boolean;
  /** Replaces the events and marks them loaded. */
  setEvents(events: CalendarEvent[]): void;
  setFeeds(feeds: CalendarFeed[]): void;
}

export const useCalendarStore = create<CalendarState>()((set) => ({
  events: [],
  feeds: [],
  loaded: false,
  setEvents: (events) => set({ events, loaded: true }),
  setFeeds: (feeds) => set({ feeds }),
}));
