// How many rows the brief card shows. Once the card is on screen its row count is frozen, so the
// card (and the window) does not grow under the pointer: it shrinks when the brief has fewer rows,
// and grows only when the user asked for more rows in the size sheet since.
import type { PanelSnapshot } from "../../shared/panel/protocol";

export interface RowFreeze {
  /** The shown row count; null follows the snapshot. */
  count: number | null;
  frozen: boolean;
  /** A one-time permission to grow, given by a change in the size sheet. */
  mayGrow: boolean;
}

/** The card is not on screen: the count follows the snapshot. */
export const FOLLOWING: Readonly<RowFreeze> = Object.freeze({ count: null, frozen: false, mayGrow: false });

/** The count after a render of the visible card, the snapshot having `rows` rows (null: no snapshot yet). */
export function nextRowFreeze(state: RowFreeze, rows: number | null): RowFreeze {
  if (rows === null) return state;
  if (!state.frozen || state.count === null) return { count: rows, frozen: true, mayGrow: false };
  if (rows < state.count || (rows > state.count && state.mayGrow)) return { count: rows, frozen: true, mayGrow: false };
  return state;
}

/** The snapshot as the card shows it: the rows past the count are added to `hidden`. */
export function snapshotAsShown(snapshot: PanelSnapshot, count: number | null): PanelSnapshot {
  if (count === null || snapshot.rows.length <= count) return snapshot;
  return { ...snapshot, rows: snapshot.rows.slice(0, count), hidden: snapshot.hidden + snapshot.rows.length - count };
}
