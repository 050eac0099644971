// Moving a section with the keyboard, and hiding sections, for one case's list (the classic task
// list and the golden shell's list). While a section moves, ↑ ↓ Home End move it, Enter or Space
// drops it, and Escape puts back every number the case had when the move began. The move's keys
// are taken before anything on the page sees them: the focus often rests on the heading's title,
// whose own Enter would open its rename field. The state belongs to the case it was made in:
// showing another case starts afresh, and so does coming back to this one.
import { useCallback, useEffect, useRef, useState } from "react";
import { useStore } from "../data/store";
import { moveSection, orderSnapshot, restoreOrder } from "../tasks/caseOps";
import type { OrderPair } from "../tasks/ordering";
import { isTypingTarget, sectionMoveKey } from "./listLogic";

export const MOVING_TEXT = "Moving — ↑ ↓ to place, Enter to drop, Esc to cancel";

export interface SectionMove {
  /** The heading being moved, or null. */
  movingId: string | null;
  /** The headings whose tasks are hidden. */
  hidden: ReadonlySet<string>;
  startMove(headingId: string): void;
  endMove(): void;
  toggleHidden(headingId: string): void;
}

interface MoveState {
  caseId: string;
  movingId: string | null;
  hidden: ReadonlySet<string>;
}

const NONE: ReadonlySet<string> = new Set();

const fresh = (caseId: string): MoveState => ({ caseId, movingId: null, hidden: NONE });

export function useSectionMove(caseId: string): SectionMove {
  const [stored, setState] = useState<MoveState>(() => fresh(caseId));
  let state = stored;
  if (stored.caseId !== caseId) {
    // Dropped, not just ignored: the old case's state must not come back with the old case.
    state = fresh(caseId);
    setState(state);
  }
  const snapshot = useRef<{ caseId: string; order: OrderPair[] } | null>(null);

  const startMove = useCallback(
    (headingId: string) => {
      snapshot.current = { caseId, order: orderSnapshot(caseId) };
      setState((s) => ({ ...(s.caseId === caseId ? s : fresh(caseId)), movingId: headingId }));
      useStore.getState().showToast(MOVING_TEXT);
    },
    [caseId],
  );

  const endMove = useCallback(() => {
    snapshot.current = null;
    setState((s) => ({ ...s, movingId: null }));
  }, []);

  const toggleHidden = useCallback(
    (headingId: string) =>
      setState((s) => {
        const current = s.caseId === caseId ? s : fresh(caseId);
        const hidden = new Set(current.hidden);
        if (!hidden.delete(headingId)) hidden.add(headingId);
        return { ...current, hidden };
      }),
    [caseId],
  );

  const movingId = state.movingId;
  useEffect(() => {
    if (!movingId) return;
    const onKey = (event: KeyboardEvent) => {
      if (isTypingTarget(event.target)) return;
      const action = sectionMoveKey(event.key);
      if (!action) return;
      event.preventDefault();
      event.stopPropagation();
      if (action === "drop") endMove();
      else if (action === "cancel") {
        const taken = snapshot.current;
        endMove();
        if (taken?.caseId === caseId) void restoreOrder(taken.order);
      } else void moveSection(caseId, movingId, action);
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [movingId, caseId, endMove]);

  return { movingId, hidden: state.hidden, startMove, endMove, toggleHidden };
}
