// Loading a case's chat thread into the store, for the chat dock.
import { loadChatThread } from "../data/repositories/chat";
import { useStore } from "../data/store";

/**
 * Reads the newest `limit` messages of the case and puts them into the store, unless
 * `stillWanted` says the dock has moved on meanwhile. Messages posted while the thread loaded stay:
 * the load may have read before they were saved. Rejects with the load's error.
 */
export async function loadThreadIntoStore(caseId: string, limit: number, stillWanted: () => boolean): Promise<void> {
  const startedAt = new Date().toISOString();
  const loaded = await loadChatThread(caseId, limit);
  if (!stillWanted()) return;
  const known = new Set(loaded.map((m) => m.id));
  const since = useStore.getState().chatMessages.filter((m) => m.caseId === caseId && m.createdAt >= startedAt && !known.has(m.id));
  useStore.getState().setChatMessages([...loaded, ...since]);
}
