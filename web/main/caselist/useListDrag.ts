// Drag and drop of a task list's rows: what is dragged, the drop indicator, and the drop itself.
// Rows carry their id under "text/vl-task" (and a heading also under "text/vl-section"), so other
// drop targets of the window (the day planner) can take them. Only drags that started in this
// list drop here; anything else dragged over it (files, text, another view's items) is left alone.
import { useCallback, useMemo, useRef, useState, type DragEvent } from "react";
import type { Task } from "../data/records";
import { useStore } from "../data/store";
import { dropPlace, type DropPlace } from "../tasks/ordering";
import type { RowDragHandlers } from "../taskrow/TaskRow";
import { leftElement } from "../ui/dragLeave";
import { pageScale, toPageUnits } from "../ui/pageScale";
import { performDrop, resolveDrop, type DropTarget } from "./drop";
import { nestingAllowed } from "./listLogic";

export const TASK_DRAG_TYPE = "text/vl-task";
export const SECTION_DRAG_TYPE = "text/vl-section";

/** The end zone's id in the indicator. */
export const END_ZONE = "\u0000end";

export interface DropIndicator {
  id: string;
  place: DropPlace;
}

export interface ListDrag {
  draggedId: string | null;
  indicator: DropIndicator | null;
  rowHandlers: RowDragHandlers;
  endZone: {
    onDragOver(event: DragEvent): void;
    onDragLeave(event: DragEvent): void;
    onDrop(event: DragEvent): void;
  };
}

/**
 * `list` is the case's top-level open items in order; `onMoved` runs after a drop changed the
 * order (the list forgets its ranked state then).
 */
export function useListDrag(caseId: string, list: readonly Task[], onMoved: () => void): ListDrag {
  const [draggedId, setDraggedId] = useState<string | null>(null);
  const [indicator, setIndicator] = useState<DropIndicator | null>(null);
  const latest = useRef({ caseId, list, draggedId, indicator, onMoved });
  latest.current = { caseId, list, draggedId, indicator, onMoved };

  const clear = useCallback(() => {
    setDraggedId(null);
    setIndicator(null);
  }, []);

  const drop = useCallback(
    (event: DragEvent, target: DropTarget, place: DropPlace) => {
      const { caseId: id, list: items, draggedId: dragged, onMoved: moved } = latest.current;
      event.preventDefault();
      clear();
      const plan = resolveDrop({ caseId: id, tasks: useStore.getState().tasks, list: items, draggedId: dragged, target, place });
      if (plan.kind === "none") return;
      void performDrop(plan, id).then((text) => {
        // The last write of the move is committed (the benchmark reads this mark).
        performance.mark("vl:list-drop-committed");
        moved();
        if (text) useStore.getState().showToast(text);
      });
    },
    [clear],
  );

  const rowHandlers = useMemo<RowDragHandlers>(
    () => ({
      onDragStart(event, task) {
        event.dataTransfer.effectAllowed = "move";
        event.dataTransfer.setData(TASK_DRAG_TYPE, task.id);
        if (task.kind === "heading") event.dataTransfer.setData(SECTION_DRAG_TYPE, task.id);
        setDraggedId(task.id);
      },
      onDragOver(event, task) {
        const dragged = latest.current.draggedId;
        if (dragged === null || dragged === task.id) return;
        event.preventDefault();
        event.dataTransfer.dropEffect = "move";
        const tasks = useStore.getState().tasks;
        const source = tasks.find((t) => t.id === dragged);
        const busy = tasks.some((t) => t.parentId === dragged && t.status === "open");
        const nest = source ? nestingAllowed(source, task, busy) : false;
        // The row's box is in page units, the pointer in window pixels: compare like with like.
        const box = (event.currentTarget as HTMLElement).getBoundingClientRect();
        const place = dropPlace(box, toPageUnits(event.clientY, pageScale()), nest);
        setIndicator((old) => (old?.id === task.id && old.place === place ? old : { id: task.id, place }));
      },
      onDragLeave(event, task) {
        if (!leftElement(event, event.currentTarget as Element)) return;
        setIndicator((old) => (old?.id === task.id ? null : old));
      },
      onDrop(event, task) {
        const shown = latest.current.indicator;
        drop(event, { kind: "row", id: task.id }, shown?.id === task.id ? shown.place : "before");
      },
      onDragEnd: clear,
    }),
    [clear, drop],
  );

  const endZone = useMemo(
    () => ({
      onDragOver(event: DragEvent) {
        if (latest.current.draggedId === null) return;
        event.preventDefault();
        setIndicator((old) => (old?.id === END_ZONE ? old : { id: END_ZONE, place: "before" }));
      },
      onDragLeave(event: DragEvent) {
        if (!leftElement(event, event.currentTarget as Element)) return;
        setIndicator((old) => (old?.id === END_ZONE ? null : old));
      },
      onDrop(event: DragEvent) {
        drop(event, { kind: "end" }, "before");
      },
    }),
    [drop],
  );

  return { draggedId, indicator, rowHandlers, endZone };
}
