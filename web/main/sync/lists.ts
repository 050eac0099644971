// Reading the synced lists back into the stores after sync changed the database.
import { useCalendarStore } from "../calendar/calendarStore";
import { loadEvents, loadFeeds } from "../data/repositories/calendar";
import { loadCases } from "../data/repositories/cases";
import { loadNotes } from "../data/repositories/notes";
import { loadTasks } from "../data/repositories/tasks";
import { useStore } from "../data/store";

export type SyncedList = "tasks" | "cases" | "notes" | "events";

const EVERY_LIST: readonly SyncedList[] = ["tasks", "cases", "notes", "events"];

/** Loads the lists (all of them by default; feeds go with events) into the main and calendar stores. */
export async function reloadLists(lists: Iterable<SyncedList> = EVERY_LIST): Promise<void> {
  const wanted = new Set(lists);
  const store = useStore.getState();
  if (wanted.has("tasks")) store.setTasks(await loadTasks());
  if (wanted.has("cases")) store.setCases(await loadCases());
  if (wanted.has("notes")) store.setNotes(await loadNotes());
  if (wanted.has("events")) {
    const calendar = useCalendarStore.getState();
    calendar.setEvents(await loadEvents());
    calendar.setFeeds(await loadFeeds());
  }
}
