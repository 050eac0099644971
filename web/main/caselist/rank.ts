// Rank: the case ordered by score within its sections, with the user's order kept for an undo;
// then the AI scores the tasks nobody has scored yet and the case is ranked again with them.
// Private tasks never reach the AI. Any failure of the AI leaves the first ranking and says so
// once.
import type { AiClient } from "../ai/client";
import { filterPrivateTasks } from "../ai/privacy";
import { parseScores } from "../ai/replies";
import { isUnscored } from "../brief/ranking";
import { useStore } from "../data/store";
import { applyOrder, openCaseItems } from "../tasks/caseOps";
import { rankWithinSections, type OrderPair } from "../tasks/ordering";
import { updateTasks } from "../tasks/taskOps";

export const AI_UNREACHABLE = "Ranked on flags and dates — Yoxel could not be reached.";

const toast = (text: string) => useStore.getState().showToast(text);

/**
 * Runs Rank for a case. `ranked` is the snapshot of the user's order while the case shows ranked
 * (null otherwise); the answer is the snapshot to keep afterwards. The scores come from `ai`.
 */
export async function rankCase(caseId: string, ranked: readonly OrderPair[] | null, ai: AiClient): Promise<OrderPair[] | null> {
  if (ranked) {
    const current = new Map(useStore.getState().tasks.map((t) => [t.id, t.sortOrder ?? null]));
    const back = ranked.filter((p) => current.has(p.id) && current.get(p.id) !== p.sortOrder);
    await updateTasks(back.map((p) => ({ id: p.id, patch: { sortOrder: p.sortOrder } })));
    toast("Back to your order");
    return null;
  }

  const list = openCaseItems(caseId);
  const snapshot: OrderPair[] = list.map((t) => ({ id: t.id, sortOrder: t.sortOrder ?? null }));
  const changed = await applyOrder(rankWithinSections(list));
  let kept: OrderPair[] | null = null;
  if (changed > 0) {
    kept = snapshot;
    toast("Ranked — press again to undo");
  }

  const unscored = list.filter((t) => t.kind !== "heading" && isUnscored(t));
  if (unscored.length === 0) {
    if (changed === 0) toast("Already in ranked order.");
    return kept;
  }
  // Only private tasks unscored: nothing leaves the machine, and nothing is announced.
  const cases = useStore.getState().cases;
  const visible = filterPrivateTasks(unscored, cases);
  if (visible.length === 0) return kept;
  if (changed === 0) toast(`Scoring ${unscored.length} with Yoxel…`);

  try {
    const sent = visible.map(({ id, title, notes, caseId: inCase, keepPrivate }) => ({ id, title, notes, caseId: inCase, keepPrivate }));
    const scores = parseScores(await ai.scoreTasks(sent, cases), sent.map((t) => t.id));
    if (scores.length === 0) return kept;
    await updateTasks(scores.map(({ id, urgency, importance }) => ({ id, patch: { urgency, importance } })));
    await applyOrder(rankWithinSections(openCaseItems(caseId)));
    toast(`Ranked — Yoxel scored ${scores.length}`);
    return snapshot;
  } catch {
    toast(AI_UNREACHABLE);
    return kept;
  }
}
