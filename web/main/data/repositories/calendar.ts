// Calendar events and feeds. Events arrive through sync only; nothing here edits them one by one.
import { database } from "../db";
import { eventFromRow, eventRowValues, feedFromRow, type Row } from "../mappers";
import type { CalendarEvent, CalendarFeed } from "../records";
import { writeIfNewer } from "./ifNewer";
import { EVENT_COLUMN_NAMES } from "./statements";

/**
 * Writes pulled events, each only when strictly newer than the stored one, in the statement itself:
 * an edit made here after the sync engine compared the two is never overwritten by the older pull.
 */
export async function applyRemoteEvents(events: readonly CalendarEvent[]): Promise<void> {
  await writeIfNewer("event", EVENT_COLUMN_NAMES, events.map(eventRowValues));
}

export const applyRemoteEvent = (event: CalendarEvent): Promise<void> => applyRemoteEvents([event]);

export async function loadEvents(): Promise<CalendarEvent[]> {
  const rows = await database().select<Row>("SELECT * FROM event WHERE deleted_at IS NULL");
  return rows.map(eventFromRow);
}

export async function loadFeeds(): Promise<CalendarFeed[]> {
  const rows = await database().select<Row>("SELECT * FROM calendar_feed ORDER BY label");
  return rows.map(feedFromRow);
}
