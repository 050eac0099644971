// The synced records: their remote tables, keys and local tables, and how each kind is converted
// to its hosted row, read back from one and saved when pulled.
import { caseToRemote, eventToRemote, noteToRemote, taskToRemote, type Row } from "../data/mappers";
import type { OutboxEntity } from "../data/records";
import { applyRemoteEvents } from "../data/repositories/calendar";
import { applyRemoteCases } from "../data/repositories/cases";
import { applyRemoteNotes } from "../data/repositories/notes";
import type { SyncedTable } from "../data/repositories/syncRows";
import { applyRemoteTasks } from "../data/repositories/tasks";
import type { SyncedList } from "./lists";
import { readRemoteCase, readRemoteEvent, readRemoteNote, readRemoteTask } from "./remoteRecords";

export interface SyncTable {
  entity: OutboxEntity;
  remote: string;
  key: "id" | "key";
}

export const SYNC_TABLES: readonly SyncTable[] = [
  { entity: "task", remote: "task", key: "id" },
  { entity: "case", remote: "cases", key: "id" },
  { entity: "note", remote: "note", key: "id" },
  { entity: "event", remote: "event", key: "id" },
  { entity: "setting", remote: "setting_sync", key: "key" },
];

export const SETTINGS_TABLE = SYNC_TABLES[4];

export interface RecordTable<R = never> extends SyncTable {
  entity: "task" | "case" | "note" | "event";
  local: SyncedTable;
  list: SyncedList;
  toRemote(record: R): Row;
  /** A pulled row as a record fit to store; throws when it is not. */
  read(row: Row): R;
  /** Writes pulled records, each when it is newer than the stored one. */
  save(records: readonly R[]): Promise<void>;
}

const recordTable = <R>(table: RecordTable<R>): RecordTable<unknown> => table as unknown as RecordTable<unknown>;

/** The record tables in pull order. */
export const RECORD_TABLES: readonly RecordTable<unknown>[] = [
  recordTable({ ...SYNC_TABLES[0], entity: "task", local: "task", list: "tasks", toRemote: taskToRemote, read: readRemoteTask, save: applyRemoteTasks }),
  recordTable({ ...SYNC_TABLES[1], entity: "case", local: "cases", list: "cases", toRemote: caseToRemote, read: readRemoteCase, save: applyRemoteCases }),
  recordTable({ ...SYNC_TABLES[2], entity: "note", local: "note", list: "notes", toRemote: noteToRemote, read: readRemoteNote, save: applyRemoteNotes }),
  recordTable({ ...SYNC_TABLES[3], entity: "event", local: "event", list: "events", toRemote: eventToRemote, read: readRemoteEvent, save: applyRemoteEvents }),
];

export function tableOf(entity: OutboxEntity): SyncTable {
  return SYNC_TABLES.find((t) => t.entity === entity)!;
}

export function recordTableOf(entity: OutboxEntity): RecordTable<unknown> | undefined {
  return RECORD_TABLES.find((t) => t.entity === entity);
}
