// The panel's intents that go through the AI: filing a dictated or typed note, undoing a dictated
// one, and rewriting a note. Nothing said or typed is lost: a filing that fails keeps the words in
// History.
import { rewriteNote } from "../ai/aiService";
import { AiAuthError } from "../ai/errors";
import { filePanelCapture, undoPanelCapture, type PanelFilingOutcome } from "../capture/panelCapture";
import { updateNoteIfBody } from "../data/repositories/notes";
import { keepRecovered } from "../data/repositories/recovered";
import type { RecoveredCapture } from "../data/records";
import { useStore } from "../data/store";
import { noteTitleFromBody } from "../../shared/noteTitle";
import type { PanelIntent } from "../../shared/panel/protocol";
import type { PanelPosts } from "./panelPosts";

export const PANEL_TEXTS = {
  filingFailed: "Couldn’t reach the AI — saved to History",
  nothingToFile: "Nothing to make a task from — your note is still in its tab.",
  rewriteTooLong: "That note is too long to rewrite — try it a section at a time.",
  rewriteSignIn: "Yoxel could not sign in to the AI.",
  rewriteUnreachable: "The AI could not be reached — your note is unchanged.",
  /** The History reason of a filing that threw instead of answering. */
  couldNotSave: "Yoxel could not save the note.",
} as const;

/** A rewrite is refused above this many characters. */
export const REWRITE_LIMIT = 8_000;

/** The receipt of a filed note: "Nothing to make…" for 0, else "n task(s) added." */
export function filingReceiptText(count: number): string {
  if (count === 0) return PANEL_TEXTS.nothingToFile;
  return `${count} task${count === 1 ? "" : "s"} added.`;
}

type Failed = Extract<PanelFilingOutcome, { ok: false }>;

/** One filing; a filing that throws is logged with `message` and answers a failure with the text. */
async function fileForPanel(filing: () => Promise<PanelFilingOutcome>, text: string, message: string): Promise<PanelFilingOutcome> {
  try {
    return await filing();
  } catch (error) {
    console.error(message, error);
    return { ok: false, reason: PANEL_TEXTS.couldNotSave, text };
  }
}

/** Keeps the words of a failed filing in History; when even that fails they remain in the console only. */
async function keepFailedCapture(source: RecoveredCapture["source"], failed: Failed, reloadHistory: () => Promise<void>): Promise<void> {
  try {
    await keepRecovered(source, failed.reason, failed.text);
    await reloadHistory();
  } catch (error) {
    console.error("panel: could not keep the words of a failed note", failed.text, error);
  }
}

type AiIntent = Extract<PanelIntent, { kind: "dictated" | "note-send" | "note-transform" | "dictation-undo" }>;

export const isAiIntent = (intent: PanelIntent | null): intent is AiIntent =>
  intent?.kind === "dictated" || intent?.kind === "note-send" || intent?.kind === "note-transform" || intent?.kind === "dictation-undo";

/** Handles an AI intent; `reloadHistory` refreshes the History lists in the store. */
export async function handleAiIntent(intent: AiIntent, posts: PanelPosts, reloadHistory: () => Promise<void>): Promise<void> {
  switch (intent.kind) {
    case "dictated": {
      const outcome = await fileForPanel(
        () => filePanelCapture(intent.id, intent.text, intent.replaces ?? null),
        intent.text,
        "panel: could not file the dictated note",
      );
      // A successful dictated filing shows its own receipt on the panel; only a failure is told.
      if (!outcome.ok) {
        await keepFailedCapture("dictation", outcome, reloadHistory);
        posts.filed({ text: null, error: PANEL_TEXTS.filingFailed });
      }
      posts.snapshot();
      return;
    }
    case "note-send": {
      const outcome = await fileForPanel(() => filePanelCapture(intent.dumpId, intent.text), intent.text, "panel: could not file the typed note");
      if (outcome.ok) {
        posts.filed({ text: filingReceiptText(outcome.count) });
      } else {
        await keepFailedCapture("note", outcome, reloadHistory);
        posts.filed({ text: null, error: PANEL_TEXTS.filingFailed });
      }
      posts.snapshot();
      return;
    }
    case "dictation-undo":
      try {
        await undoPanelCapture(intent.id);
      } catch (error) {
        console.error("panel: could not undo the dictated note", error);
      }
      posts.snapshot();
      return;
    case "note-transform":
      return transformNote(intent, posts);
  }
}

async function transformNote(intent: Extract<AiIntent, { kind: "note-transform" }>, posts: PanelPosts): Promise<void> {
  const { id, text, style } = intent;
  if (text.trim() === "") return;
  if (text.length > REWRITE_LIMIT) {
    posts.rewrote({ id, body: null, error: PANEL_TEXTS.rewriteTooLong });
    return;
  }
  let rewrite: string;
  try {
    rewrite = (await rewriteNote(text, style)).rewrite;
  } catch (error) {
    console.error("panel: could not rewrite the note", error);
    posts.rewrote({ id, body: null, error: error instanceof AiAuthError ? PANEL_TEXTS.rewriteSignIn : PANEL_TEXTS.rewriteUnreachable });
    posts.snapshot();
    return;
  }
  // The rewrite may come back after the user changed the note: it is stored only while the note
  // still holds the text that was sent, and otherwise dropped without an error to show.
  let stored = true;
  try {
    const note = await updateNoteIfBody(id, text, noteTitleFromBody(rewrite), rewrite);
    if (note) {
      const { notes, setNotes } = useStore.getState();
      setNotes(notes.map((n) => (n.id === id ? note : n)));
    } else {
      stored = false;
    }
  } catch (error) {
    console.error("panel: could not save the rewrite", error);
  }
  posts.rewrote(stored ? { id, body: rewrite } : { id, body: null });
  posts.snapshot();
}
