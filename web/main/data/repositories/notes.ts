// Notes of the panel's note pad: soft deletes, restore to the end of the live notes.
import { database } from "../db";
import { noteFromRow, noteRowValues, type Row } from "../mappers";
import { enqueueOutbox, newId, nowIso } from "../outbox";
import type { Note } from "../records";
import { validateNote } from "../validation";
import { writeIfNewer } from "./ifNewer";
import { NOTE_COLUMN_NAMES, REPLACE_NOTE } from "./statements";

export async function loadNotes(): Promise<Note[]> {
  const rows = await database().select<Row>("SELECT * FROM note WHERE deleted_at IS NULL ORDER BY position, created_at");
  return rows.map(noteFromRow);
}

export async function loadDeletedNotes(limit = 50): Promise<Note[]> {
  const rows = await database().select<Row>(
    "SELECT * FROM note WHERE deleted_at IS NOT NULL ORDER BY deleted_at DESC LIMIT $1",
    [limit],
  );
  return rows.map(noteFromRow);
}

/** Whether a note (live or deleted) has this id. */
export async function noteExists(id: string): Promise<boolean> {
  const rows = await database().select<Row>("SELECT 1 AS found FROM note WHERE id = $1", [id]);
  return rows.length > 0;
}

/** A new note after every other (deleted ones count), validated, written and queued. */
export async function createNote(title = "", body = "", id: string = newId()): Promise<Note> {
  const [{ p }] = await database().select<{ p: number }>("SELECT COALESCE(MAX(position),0)+1 AS p FROM note");
  const now = nowIso();
  const note = validateNote({ id, title, body, position: Number(p), createdAt: now, updatedAt: now }) as Note;
  await database().execute(REPLACE_NOTE, noteRowValues(note));
  await enqueueOutbox("note", note.id, "upsert", note);
  return note;
}

export async function updateNote(id: string, title: string, body: string): Promise<Note | null> {
  const clean = validateNote({ title, body });
  await database().execute("UPDATE note SET title = $1, body = $2, updated_at = $3 WHERE id = $4", [
    clean.title,
    clean.body,
    nowIso(),
    id,
  ]);
  return await reloadAndEnqueueNote(id);
}

/**
 * Stores `title` and `body` only while the note's body is still `expected` (a rewrite of text the
 * user has changed since must not replace the newer text). Answers the stored note, or null when
 * the body had changed (nothing written).
 */
export async function updateNoteIfBody(id: string, expected: string, title: string, body: string): Promise<Note | null> {
  const clean = validateNote({ title, body });
  const result = await database().execute(
    "UPDATE note SET title = $1, body = $2, updated_at = $3 WHERE id = $4 AND body = $5",
    [clean.title, clean.body, nowIso(), id, expected],
  );
  if (result.rowsAffected === 0) return null;
  return await reloadAndEnqueueNote(id);
}

export async function softDeleteNote(id: string): Promise<Note | null> {
  await database().execute("UPDATE note SET deleted_at = $1, updated_at = $1 WHERE id = $2", [nowIso(), id]);
  return await reloadAndEnqueueNote(id);
}

/** Brings a deleted note back after the last live note. */
export async function restoreNote(id: string): Promise<Note | null> {
  const [{ p }] = await database().select<{ p: number }>(
    "SELECT COALESCE(MAX(position),0)+1 AS p FROM note WHERE deleted_at IS NULL",
  );
  await database().execute("UPDATE note SET deleted_at = NULL, position = $1, updated_at = $2 WHERE id = $3", [
    Number(p),
    nowIso(),
    id,
  ]);
  return await reloadAndEnqueueNote(id);
}

/** Queues the stored note and answers it; null (nothing queued) when there is none. */
export async function reloadAndEnqueueNote(id: string): Promise<Note | null> {
  const rows = await database().select<Row>("SELECT * FROM note WHERE id = $1", [id]);
  if (rows.length === 0) return null;
  const note = noteFromRow(rows[0]);
  await enqueueOutbox("note", id, "upsert", note);
  return note;
}

/** Writes pulled notes, each only when strictly newer than the stored one. Never queues. */
export async function applyRemoteNotes(notes: readonly Note[]): Promise<void> {
  await writeIfNewer("note", NOTE_COLUMN_NAMES, notes.map(noteRowValues));
}

export const applyRemoteNote = (note: Note): Promise<void> => applyRemoteNotes([note]);
