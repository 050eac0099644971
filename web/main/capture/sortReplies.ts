// The chat's side of background sorting: sorts asked for from the chat are remembered here, and
// when one settles the assistant answers in that case's thread and the listeners (the chat docks
// waiting for it) are told.
import { AiAuthError } from "../ai/errors";
import type { Task } from "../data/records";
import { useStore } from "../data/store";
import { postChatMessage } from "../data/postMessage";

/** The assistant's notes about a task added as written. */
export const AUTOFILL_NOTES = {
  aiOff: "Added as written.",
  quota: "Added as written — today's AI sort is used up.",
  signedOut: "Added as written — sign in (Settings → Sync) or add your own key and I can sort for you.",
  failed: "Added as written — the sorter hit a snag. Right-click the task to retry.",
} as const;

interface PendingReply {
  caseId: string;
  /** Added to the answer of a sorted task (the chat's "I can't do all of that yet" hint). */
  hint: string | null;
}

const pending = new Map<string, PendingReply>();
const listeners = new Set<(taskId: string) => void>();

/** Remembers that the chat of `caseId` wants an answer when the sort of `taskId` settles. */
export function rememberSortReply(taskId: string, caseId: string, hint: string | null = null): void {
  pending.set(taskId, { caseId, hint });
}

/** Forgets a remembered sort that was never queued. */
export function forgetSortReply(taskId: string): void {
  pending.delete(taskId);
}

/** Calls `listener` with the task id of each chat-originated sort that settles; returns the unsubscribe. */
export function onSortSettled(listener: (taskId: string) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Forgets remembered sorts and listeners (tests). */
export function resetSortReplies(): void {
  pending.clear();
  listeners.clear();
}

/**
 * "Added "<title>" to <case>" (one task) or "Added <n> to <case>", then "<n> urgent" and
 * "<category> ×<n>" for each category but "other" holding two or more, joined with " · ".
 */
export function sortedSummary(tasks: readonly Pick<Task, "title" | "urgency" | "category">[], caseName: string): string {
  const parts = [tasks.length === 1 ? `Added "${tasks[0].title}" to ${caseName}` : `Added ${tasks.length} to ${caseName}`];
  const urgent = tasks.filter((t) => t.urgency >= 70).length;
  if (urgent > 0) parts.push(`${urgent} urgent`);
  const byCategory = new Map<string, number>();
  for (const t of tasks) if (t.category !== "other") byCategory.set(t.category, (byCategory.get(t.category) ?? 0) + 1);
  for (const [category, n] of byCategory) if (n >= 2) parts.push(`${category} ×${n}`);
  return parts.join(" · ");
}

/** Why a sort failed, in the user's words, from the error's text. */
export function describeAiFailure(message: string): string {
  const text = message.toLowerCase();
  if (text.includes("timed out")) return "it timed out";
  if (text.includes("unparseable") || text.includes("without a non-empty") || text.includes("empty")) return "the AI returned unusable output";
  return "a temporary AI error";
}

export type SortOutcome = { kind: "sorted"; tasks: readonly Task[] } | { kind: "quota" } | { kind: "failed"; error: unknown };

/** Answers the chat that asked for the sort of `taskId`, if any, and tells the listeners. */
export async function answerSortReply(taskId: string, outcome: SortOutcome): Promise<void> {
  const wanted = pending.get(taskId);
  if (!wanted) return;
  pending.delete(taskId);
  if (outcome.kind === "sorted") {
    const found = useStore.getState().cases.find((c) => c.id === wanted.caseId);
    const body = sortedSummary(outcome.tasks, found?.name ?? "this case") + (wanted.hint ?? "");
    await postChatMessage(wanted.caseId, "yoxel", body, outcome.tasks.map((t) => t.id));
  } else if (outcome.kind === "quota") {
    await postChatMessage(wanted.caseId, "yoxel", AUTOFILL_NOTES.quota, [taskId]);
  } else {
    const body =
      outcome.error instanceof AiAuthError
        ? AUTOFILL_NOTES.signedOut
        : `Added as written — the sorter hit a snag (${describeAiFailure(outcome.error instanceof Error ? outcome.error.message : String(outcome.error))}). Right-click the task to retry.`;
    await postChatMessage(wanted.caseId, "yoxel", body, [taskId]);
  }
  for (const listener of [...listeners]) listener(taskId);
}
