// Drag and drop in the task list: which move a drop means (pure), then carrying it out through
// the case operations. Drops act only on open items of the list's own case: anything else
// (another case's row, a foreign drag, an item that went away) does nothing.
import type { Task } from "../data/records";
import { applyOrder, openCaseItems } from "../tasks/caseOps";
import { orderSubtasks, placeItems, renumber, type DropPlace } from "../tasks/ordering";
import { attachSubtask, updateTask } from "../tasks/taskOps";
import { useStore } from "../data/store";
import { nestingAllowed } from "./listLogic";

/** A row of the list, or the zone below the last row. */
export type DropTarget = { kind: "row"; id: string } | { kind: "end" };

type Side = "before" | "after";

export type DropPlan =
  | { kind: "none" }
  /** The dragged task becomes the last subtask of `parent`. */
  | { kind: "nest"; dragged: Task; parent: Task }
  /** The dragged task joins `parent`'s subtasks beside one of them. */
  | { kind: "sibling"; dragged: Task; parent: Task; targetId: string; side: Side }
  /** A subtask becomes a top-level item beside the target (at the end without one). */
  | { kind: "unnest"; dragged: Task; targetId: string | null; side: Side }
  /** A heading moves with every item up to the next heading. */
  | { kind: "block"; moving: Task[]; targetId: string | null; side: Side }
  | { kind: "move"; dragged: Task; targetId: string | null; side: Side };

const NOTHING: DropPlan = { kind: "none" };

export interface DropInput {
  caseId: string;
  /** Every task of the store. */
  tasks: readonly Task[];
  /** The case's top-level open items in display order. */
  list: readonly Task[];
  draggedId: string | null;
  target: DropTarget;
  /** The target row's indicator (`before` when it shows none); the end zone is always `before`. */
  place: DropPlace;
}

const hasOpenSubtasks = (tasks: readonly Task[], id: string) => tasks.some((t) => t.parentId === id && t.status === "open");

/** What dropping the dragged item on the target does. */
export function resolveDrop({ caseId, tasks, list, draggedId, target, place }: DropInput): DropPlan {
  if (draggedId === null || (target.kind === "row" && target.id === draggedId)) return NOTHING;
  const byId = (id: string) => tasks.find((t) => t.id === id);
  const dragged = byId(draggedId);
  if (!dragged || dragged.caseId !== caseId || dragged.status !== "open") return NOTHING;
  const row = target.kind === "row" ? byId(target.id) : undefined;
  if (target.kind === "row" && (!row || row.caseId !== caseId || row.status !== "open")) return NOTHING;
  const targetId = row?.id ?? null;
  const side: Side = place === "after" ? "after" : "before";
  const draggedBusy = hasOpenSubtasks(tasks, dragged.id);

  if (row && place === "into") return nestingAllowed(dragged, row, draggedBusy) ? { kind: "nest", dragged, parent: row } : NOTHING;
  if (row?.parentId) {
    const parent = byId(row.parentId);
    if (!parent || !nestingAllowed(dragged, parent, draggedBusy)) return NOTHING;
    return { kind: "sibling", dragged, parent, targetId: row.id, side };
  }
  if (dragged.parentId) return { kind: "unnest", dragged, targetId, side };
  if (dragged.kind === "heading") {
    const from = list.findIndex((t) => t.id === dragged.id);
    if (from < 0) return NOTHING;
    let to = from + 1;
    while (to < list.length && list[to].kind !== "heading") to++;
    const moving = list.slice(from, to);
    if (targetId && moving.some((t) => t.id === targetId)) return NOTHING;
    return { kind: "block", moving, targetId, side };
  }
  return { kind: "move", dragged, targetId, side };
}

const openChildren = (parentId: string) =>
  orderSubtasks(useStore.getState().tasks.filter((t) => t.parentId === parentId && t.status === "open"));

/** Carries out a drop; answers the toast to show, or null when nothing happened. */
export async function performDrop(plan: DropPlan, caseId: string): Promise<string | null> {
  switch (plan.kind) {
    case "none":
      return null;
    case "nest": {
      await attachSubtask(plan.dragged.id, plan.parent.id);
      const siblings = openChildren(plan.parent.id).filter((t) => t.id !== plan.dragged.id);
      await applyOrder(renumber([...siblings, plan.dragged]));
      return `Now a subtask of ${plan.parent.title}`;
    }
    case "sibling": {
      if (plan.dragged.parentId !== plan.parent.id) await attachSubtask(plan.dragged.id, plan.parent.id);
      await applyOrder(renumber(placeItems(openChildren(plan.parent.id), [plan.dragged], plan.targetId, plan.side)));
      return "Moved";
    }
    case "unnest": {
      await updateTask(plan.dragged.id, { parentId: null });
      await applyOrder(renumber(placeItems(openCaseItems(caseId), [plan.dragged], plan.targetId, plan.side)));
      return "No longer a subtask";
    }
    case "block":
      await applyOrder(renumber(placeItems(openCaseItems(caseId), plan.moving, plan.targetId, plan.side)));
      return "Moved";
    case "move":
      await applyOrder(renumber(placeItems(openCaseItems(caseId), [plan.dragged], plan.targetId, plan.side)));
      return "Moved";
  }
}
