// The chat thread of each case. Kept on this device only, for 10 days.
import { database } from "../db";
import { chatFromRow, type Row } from "../mappers";
import { newId, nowIso } from "../outbox";
import type { ChatMessage } from "../records";

/** A message with a new id and the present time; not stored yet. */
export function newChatMessage(caseId: string, role: ChatMessage["role"], body: string, taskIds: string[] = []): ChatMessage {
  return { id: newId(), caseId, role, body, taskIds, createdAt: nowIso() };
}

export async function addChatMessage(message: ChatMessage): Promise<void> {
  await database().execute(
    "INSERT INTO chat_messages (id,case_id,role,body,task_ids,created_at) VALUES ($1,$2,$3,$4,$5,$6)",
    [message.id, message.caseId, message.role, message.body, JSON.stringify(message.taskIds), message.createdAt],
  );
}

/** The newest `limit` messages of the case, oldest first. */
export async function loadChatThread(caseId: string, limit = 200): Promise<ChatMessage[]> {
  const rows = await database().select<Row>(
    "SELECT * FROM chat_messages WHERE case_id = $1 ORDER BY created_at DESC, rowid DESC LIMIT $2",
    [caseId, limit],
  );
  return rows.map(chatFromRow).reverse();
}

/** The thread of the case the message belongs to; empty when the message is unknown. */
export async function loadThreadOfMessage(messageId: string): Promise<ChatMessage[]> {
  const rows = await database().select<{ case_id: string }>("SELECT case_id FROM chat_messages WHERE id = $1", [messageId]);
  return rows.length > 0 ? await loadChatThread(rows[0].case_id) : [];
}

/**
 * What the assistant answered right after message `messageId`: null when the id is not in the
 * list; the next message's task ids (a copy) and id when it is the assistant's in the same case;
 * else no ids and null.
 */
export function replyAfter(
  messages: readonly ChatMessage[],
  messageId: string,
): { taskIds: string[]; replyId: string | null } | null {
  const at = messages.findIndex((m) => m.id === messageId);
  if (at < 0) return null;
  const next = messages[at + 1];
  if (next && next.role === "yoxel" && next.caseId === messages[at].caseId) {
    return { taskIds: [...next.taskIds], replyId: next.id };
  }
  return { taskIds: [], replyId: null };
}

/** Deletes the messages with these ids (one statement each). */
export async function deleteChatMessages(ids: readonly string[]): Promise<void> {
  for (const id of ids) await database().execute("DELETE FROM chat_messages WHERE id = $1", [id]);
}
