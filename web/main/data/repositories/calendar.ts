// Calendar events and feeds. Events arrive through sync only; nothing here edits them one by one.
import { database } from "../db";
import { eventFromRow, eventRowValues, feedFromRow, type Row } from "../mappers";
import type { CalendarEvent, CalendarFeed } from "../records";
import { REPLACE_EVENT } from "./statements";

/** Writes a pulled event unconditionally (the sync engine keeps only newer rows first). */
export async function applyRemoteEvent(event: CalendarEvent): Promise<void> {
  await database().execute(REPLACE_EVENT, eventRowValues(event));
}

export async function loadEvents(): Promise<CalendarEvent[]> {
  const rows = await database().select<Row>("SELECT * FROM event WHERE deleted_at IS NULL");
  return rows.map(eventFromRow);
}

export async function loadFeeds(): Promise<CalendarFeed[]> {
  const rows = await database().select<Row>("SELECT * FROM calendar_feed ORDER BY label");
  return rows.map(feedFromRow);
}
