import { expect, it } from "vitest";
import type { PanelSnapshot } from "../../shared/panel/protocol";
import { FOLLOWING, nextRowFreeze, snapshotAsShown, type RowFreeze } from "./cardRows";

const frozen = (count: number, mayGrow = false): RowFreeze => ({ count, frozen: true, mayGrow });

it.each<[string, RowFreeze, number | null, RowFreeze]>([
  ["no snapshot yet: follows", FOLLOWING, null, FOLLOWING],
  ["first sight of a snapshot: freezes at its rows", FOLLOWING, 3, frozen(3)],
  ["fewer rows: shrinks", frozen(3), 2, frozen(2)],
  ["fewer rows use up a permission", frozen(3, true), 2, frozen(2)],
  ["more rows: stays", frozen(2), 3, frozen(2)],
  ["more rows with a permission: grows once", frozen(3, true), 5, frozen(5)],
  ["the same rows keep a permission", frozen(3, true), 3, frozen(3, true)],
  ["a frozen empty card stays empty", frozen(0), 2, frozen(0)],
])("%s", (_, state, rows, next) => {
  expect(nextRowFreeze(state, rows)).toEqual(next);
});

it("shows the rows up to the count and adds the cut ones to hidden", () => {
  const rows = ["a", "b", "c", "d", "e"].map((id) => ({ id, title: id, done: false }));
  const snap = { rows, hidden: 2 } as PanelSnapshot;
  expect(snapshotAsShown(snap, 3)).toMatchObject({ rows: rows.slice(0, 3), hidden: 4 });
  expect(snapshotAsShown(snap, null)).toBe(snap);
  expect(snapshotAsShown(snap, 7)).toBe(snap);
});
