// Posting into a case's chat thread: the message shows at once and is saved afterwards; a failed
// save is only written to the console (the thread keeps it until the page reloads).
import { addChatMessage, newChatMessage } from "./repositories/chat";
import type { ChatMessage } from "./records";
import { useStore } from "./store";

export async function postChatMessage(caseId: string, role: ChatMessage["role"], body: string, taskIds: string[] = []): Promise<ChatMessage> {
  const message = newChatMessage(caseId, role, body, taskIds);
  useStore.getState().addChatMessage(message);
  try {
    await addChatMessage(message);
  } catch (error) {
    console.error("chat: could not save a message", error);
  }
  return message;
}

/** "<n> task" or "<n> tasks". */
export const taskCount = (n: number): string => `${n} task${n === 1 ? "" : "s"}`;
