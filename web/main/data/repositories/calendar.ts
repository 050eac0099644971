// Calendar events and feeds. Events arrive through sync only; nothing here edits them one by one.
import { database } from "../db";
import { eventFromRow, eventRowValues, feedFromRow, type Row } from "../mappers";
import type { CalendarEvent, CalendarFeed } from "../records";
import { conditionalUpsertSql } from "../syncCompare";
import { EVENT_COLUMN_NAMES } from "./statements";

const UPSERT_EVENT_IF_NEWER = conditionalUpsertSql("event", EVENT_COLUMN_NAMES);

/**
 * Writes a pulled event only when strictly newer than the stored one, in the statement itself: an
 * edit made here after the sync engine compared the two is never overwritten by the older pull.
 */
export async function applyRemoteEvent(event: CalendarEvent): Promise<void> {
  await database().execute(UPSERT_EVENT_IF_NEWER, eventRowValues(event));
}

export async function loadEvents(): Promise<CalendarEvent[]> {
  const rows = await database().select<Row>("SELECT * FROM event WHERE deleted_at IS NULL");
  return rows.map(eventFromRow);
}

export async function loadFeeds(): Promise<CalendarFeed[]> {
  const rows = await database().select<Row>("SELECT * FROM calendar_feed ORDER BY label");
  return rows.map(feedFromRow);
}
