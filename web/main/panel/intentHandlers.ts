// What the main window does with each intent the panel reports. Every intent runs in its own
// asynchronous run as it arrives (no queue), so a slow one never holds back the next. Failures are
// written to the console with a "panel: " text; the panel hears only about filings and rewrites.
import { clampCardWidth, clampNoteSize } from "../../shared/panel/config";
import type { PanelIntent } from "../../shared/panel/protocol";
import { noteTitleFromBody } from "../../shared/noteTitle";
import { PanelConfigStore } from "../data/panelConfigStore";
import type { Note } from "../data/records";
import { createNote, loadDeletedNotes, noteExists, restoreNote, softDeleteNote, updateNote } from "../data/repositories/notes";
import { forgetRecovered, loadRecovered } from "../data/repositories/recovered";
import { saveSetting } from "../data/settings";
import { useStore } from "../data/store";
import { complete, snoozeWithReminder } from "../tasks/operations/table";
import { run } from "../tasks/operations/run";
import { handleAiIntent, isAiIntent } from "./aiIntents";
import type { PageServices } from "../services/pageServices";
import type { PanelPosts } from "./panelPosts";

import { saveCardWidth, saveNoteSize, savePanelPosition } from "./configStorage";

/** How many deleted notes and failed captures History shows, each. */
export const HISTORY_LIMIT = 50;


/** Reloads History (deleted notes and failed captures) into the store; a failure is logged, nothing changes. */
export async function reloadHistory(): Promise<void> {
  try {
    const [deleted, recovered] = await Promise.all([loadDeletedNotes(HISTORY_LIMIT), loadRecovered(HISTORY_LIMIT)]);
    useStore.getState().setDeletedNotes(deleted);
    useStore.getState().setRecovered(recovered);
  } catch (error) {
    console.error("panel: could not load History", error);
  }
}

/** Puts `note` into the store's live notes: in place when it is there, else at the end. */
function putNote(note: Note): void {
  const { notes, setNotes } = useStore.getState();
  const at = notes.findIndex((n) => n.id === note.id);
  setNotes(at < 0 ? [...notes, note] : notes.map((n, i) => (i === at ? note : n)));
}

/** Runs `work`, writing `failure` and the error to the console when it throws. */
async function logged(failure: string, work: () => Promise<void>): Promise<void> {
  try {
    await work();
  } catch (error) {
    console.error(failure, error);
  }
}

/** The page's services the panel's intents go through. */
export type PanelServices = Pick<PageServices, "panelControl" | "ai" | "panelCaptures" | "telemetry">;

/**
 * Handles one intent; `intent` is null when the payload did not read as one (see
 * `readPanelIntent`), which is treated like an unknown kind. Rejects only where a failure is left
 * to the crash log: saving a ticked or snoozed task, and the window calls of "begin". The modes the
 * panel reports go on to the panel control's waiters.
 */
export async function handlePanelIntent(intent: PanelIntent | null, posts: PanelPosts, services: PanelServices): Promise<void> {
  if (isAiIntent(intent)) return handleAiIntent(intent, posts, reloadHistory, services);
  switch (intent?.kind) {
    case "tick":
    case "snooze": {
      // The store keeps the change when the save fails; the rejection reaches the crash log.
      await run(intent.kind === "tick" ? complete : snoozeWithReminder, { id: intent.id }, "panel", services.telemetry);
      posts.snapshot();
      return;
    }
    case "mode":
      PanelConfigStore.getState().setMode(intent.mode);
      services.panelControl.notifyModeWaiters(intent.mode);
      return;
    case "note-save":
      return logged("panel: could not save the note", async () => {
        const note = await updateNote(intent.id, noteTitleFromBody(intent.body), intent.body);
        if (note && useStore.getState().notes.some((n) => n.id === note.id)) putNote(note);
      });
    case "note-new":
      return logged("panel: could not open a new note", async () => {
        // Creating writes the whole row: an id already taken (a repeated event) must not wipe that note.
        if (await noteExists(intent.id)) return;
        putNote(await createNote("", "", intent.id));
      });
    case "note-close":
      return logged("panel: could not close the note", async () => {
        await softDeleteNote(intent.id);
        const { notes, setNotes } = useStore.getState();
        setNotes(notes.filter((n) => n.id !== intent.id));
        await reloadHistory();
      });
    case "note-size":
      return logged("panel: could not save the pad size", async () => {
        PanelConfigStore.getState().patchConfig({ noteSize: clampNoteSize(intent.step) });
        await saveNoteSize(intent.step);
      });
    case "history-restore":
      return logged("panel: could not restore from History", async () => {
        let note: Note | null = null;
        if (intent.source === "deleted") {
          note = await restoreNote(intent.id);
        } else if (!(await noteExists(intent.newId))) {
          // An id already taken creates nothing and keeps the capture, so its words stay in History.
          note = await createNote(noteTitleFromBody(intent.text), intent.text, intent.newId);
          await forgetRecovered(intent.id);
        }
        if (note) putNote(note);
        await reloadHistory();
      });
    case "history-forget":
      return logged("panel: could not dismiss the recovered capture", async () => {
        await forgetRecovered(intent.id);
        await reloadHistory();
      });
    case "moved":
      return logged("panel: could not save position", async () => {
        const { x, y, zone, snapped } = intent;
        PanelConfigStore.getState().patchConfig({ posX: Math.round(x), posY: Math.round(y), zone, snapped });
        await savePanelPosition(x, y, zone, snapped);
      });
    case "card-width":
      return logged("panel: could not save the card width", async () => {
        PanelConfigStore.getState().patchConfig({ cardW: clampCardWidth(intent.w) });
        await saveCardWidth(intent.w);
      });
    case "brief-max": {
      const n = Math.round(intent.n);
      if (!Number.isFinite(n) || n < 1 || n > 10 || n === useStore.getState().settings.briefMax) return;
      useStore.getState().setSettings({ briefMax: n });
      await logged("panel: could not save the row count", () => saveSetting("briefMax", n));
      posts.snapshot();
      return;
    }
    case "begin": {
      // Window failures are left to the crash log.
      const { getAllWebviewWindows } = await import("../../platform/webviewWindow");
      const main = (await getAllWebviewWindows()).find((w) => w.label === "main");
      if (main) {
        await main.show();
        await main.unminimize();
        await main.setFocus();
      }
      posts.snapshot();
      return;
    }
    default:
      posts.snapshot();
  }
}
