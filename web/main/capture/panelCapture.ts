// Panel captures (a dictation or a typed note sent from the panel): filed like a brain-dump into the
// active case and mirrored into that case's chat, so the Chat tab shows the words and the answer.
// A capture can be undone from the panel, even while its filing still waits for the AI. One
// `PanelCaptures` per page, among its services.
import type { AiClient } from "../ai/client";
import type { Telemetry } from "../telemetry/telemetry";
import { AiAuthError, AiQuotaError } from "../ai/errors";
import { nowIso } from "../data/outbox";
import type { ChatMessage } from "../data/records";
import { addChatMessage, deleteChatMessages, loadThreadOfMessage, newChatMessage, replyAfter } from "../data/repositories/chat";
import { softDeleteTask } from "../data/repositories/tasks";
import { useStore } from "../data/store";
import { taskCount } from "../data/postMessage";
import { fileCapture, type CaptureResult } from "./fileCapture";

export type PanelFilingOutcome = { ok: true; count: number } | { ok: false; reason: string; text: string };

interface CaptureRecord {
  taskIds: string[];
  replyId: string | null;
}

export interface PanelCaptures {
  /**
   * Files a panel capture's words into the active case. `replacedId` names an earlier capture this
   * one replaces (a re-dictation), undone first. Never raises for AI failures: they give
   * {ok: false, reason, text}; a database failure is raised.
   */
  file(captureId: string, text: string, replacedId?: string | null): Promise<PanelFilingOutcome>;
  /**
   * Removes what capture `captureId` created: its tasks (soft-deleted), its words and the
   * assistant's answer in the chat. Failures are written to the console; the rest goes on.
   */
  undo(captureId: string): Promise<void>;
}

declare module "../services/pageServices" {
  interface PageServices {
    panelCaptures: PanelCaptures;
  }
}

function failureReason(error: unknown): string {
  if (error instanceof AiQuotaError) return "The day’s AI allowance was already spent.";
  if (error instanceof AiAuthError) return "Yoxel could not sign in to the AI.";
  return "The AI could not be reached.";
}

function heardText(result: CaptureResult): string {
  const tasks = taskCount(result.count);
  if (result.newCaseName !== null) return `Heard that: ${tasks}, in a new case called “${result.newCaseName}”.`;
  if (result.toBrief) return `Heard that: ${tasks} — they are in your brief.`;
  return `Heard that: ${tasks}. They are waiting in Recently Added until you keep them.`;
}

async function saveToThread(message: ChatMessage): Promise<void> {
  await addChatMessage(message);
  useStore.getState().addChatMessage(message);
}

export function createPanelCaptures(ai: AiClient, telemetry: Telemetry): PanelCaptures {
  /** What each capture of this page's life created; gone after a restart (undo then reads the chat). */
  const records = new Map<string, CaptureRecord>();
  /** Captures undone while their filing was under way: the filing undoes itself when it ends. */
  const undoneWhileFiling = new Set<string>();

  async function filePanelCapture(captureId: string, text: string, replacedId?: string | null): Promise<PanelFilingOutcome> {
    const trimmed = text.trim();
    if (trimmed === "") return { ok: true, count: 0 };
    if (replacedId) await undoPanelCapture(replacedId);

    const caseId = useStore.getState().settings.activeCaseId;
    undoneWhileFiling.delete(captureId);
    // Recorded before the first wait, so an undo that comes at once finds the capture under way.
    records.set(captureId, { taskIds: [], replyId: null });
    await saveToThread({ id: captureId, caseId, role: "user", body: trimmed, taskIds: [], createdAt: nowIso() });

    let result: CaptureResult;
    try {
      result = await fileCapture(trimmed, caseId, ai, telemetry);
    } catch (error) {
      console.error("dictation: could not structure the note", error);
      if (undoneWhileFiling.delete(captureId)) {
        records.delete(captureId);
        await undoPanelCapture(captureId);
        return { ok: true, count: 0 };
      }
      records.set(captureId, { taskIds: [], replyId: null });
      return { ok: false, reason: failureReason(error), text: trimmed };
    }

    if (undoneWhileFiling.delete(captureId)) {
      records.set(captureId, { taskIds: result.taskIds, replyId: null });
      await undoPanelCapture(captureId);
      return { ok: true, count: 0 };
    }
    const reply = newChatMessage(caseId, "yoxel", heardText(result), result.taskIds);
    await saveToThread(reply);
    records.set(captureId, { taskIds: result.taskIds, replyId: reply.id });
    return { ok: true, count: result.count };
  }

  async function undoPanelCapture(captureId: string): Promise<void> {
    let made: CaptureRecord = { taskIds: [], replyId: null };
    const record = records.get(captureId);
    records.delete(captureId);
    if (record) {
      if (record.taskIds.length === 0) undoneWhileFiling.add(captureId);
      made = record;
    } else {
      try {
        made = replyAfter(await loadThreadOfMessage(captureId), captureId) ?? made;
      } catch (error) {
        console.error("dictation: could not recover what the note spawned", error);
      }
    }
    const store = useStore.getState();
    for (const id of made.taskIds) {
      store.removeTask(id);
      try {
        await softDeleteTask(id);
      } catch (error) {
        console.error("dictation: could not remove a task on undo", error);
      }
    }
    const messageIds = made.replyId ? [captureId, made.replyId] : [captureId];
    try {
      await deleteChatMessages(messageIds);
    } catch (error) {
      console.error("dictation: could not remove the chat message on undo", error);
    }
    const { chatMessages, setChatMessages } = useStore.getState();
    setChatMessages(chatMessages.filter((m) => !messageIds.includes(m.id)));
  }

  return { file: filePanelCapture, undo: undoPanelCapture };
}
