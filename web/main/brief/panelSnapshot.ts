// What the floating panel shows, built from the main window's store: the brief of one case and the
// note pad's tabs and History. Pure: the panel bridge calls it at each post.
import type { HistoryItem, PanelNotesView, PanelSnapshot } from "../../shared/panel/protocol";
import { noteTitleFromBody } from "../../shared/noteTitle";
import type { Note, RecoveredCapture, Task } from "../data/records";
import { briefDateLine, emptyBriefMessage, formatPlannedTime } from "./briefTexts";
import { briefProgress, caseBrief } from "./ranking";

export const EMPTY_NOTE_LABEL = "Empty note";

export interface NotesState {
  notes: readonly Note[];
  deletedNotes: readonly Note[];
  recovered: readonly RecoveredCapture[];
}

/** The pad's tabs (live notes, in store order) and History (deleted notes and failed captures, newest first). */
export function buildNotesView({ notes, deletedNotes, recovered }: NotesState): PanelNotesView {
  const tabs = notes.map((note) => ({ id: note.id, title: note.title || noteTitleFromBody(note.body), body: note.body }));
  const history: HistoryItem[] = [
    ...deletedNotes.map(
      (note): HistoryItem => ({
        id: note.id,
        kind: "deleted",
        label: note.title || noteTitleFromBody(note.body) || EMPTY_NOTE_LABEL,
        text: note.body,
        at: note.deletedAt ?? note.updatedAt,
      }),
    ),
    ...recovered.map(
      (capture): HistoryItem => ({
        id: capture.id,
        kind: "recovered",
        label: capture.reason,
        text: capture.text,
        at: capture.createdAt,
      }),
    ),
  ];
  // Newest first by the time texts themselves; the sort is stable for equal texts.
  history.sort((a, b) => (a.at < b.at ? 1 : a.at > b.at ? -1 : 0));
  return { tabs, history };
}

/** The snapshot of case `caseId` at `now`, with at most `max` brief rows. */
export function buildPanelSnapshot(
  tasks: readonly Task[],
  caseId: string,
  now: Date,
  max: number,
  notesState: NotesState,
): PanelSnapshot {
  const { rows, ranked } = caseBrief(tasks, caseId, max, now);
  const caseTasks = tasks.filter((t) => t.caseId === caseId);
  const { done, total } = briefProgress(caseTasks);
  return {
    dateLine: briefDateLine(now),
    rows: rows.map((task) => {
      const time = formatPlannedTime(task.plannedAt);
      return { id: task.id, title: task.title, done: task.status === "done", ...(time === null ? {} : { time }) };
    }),
    hidden: Math.max(0, ranked - rows.length),
    empty: emptyBriefMessage(now),
    engine: "mechanical",
    done,
    total,
    briefMax: max,
    notes: buildNotesView(notesState),
  };
}
