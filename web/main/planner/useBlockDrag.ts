// Moving and resizing blocks with the pointer. A press captures the pointer; once it has moved
// 4 px the block follows as a preview held in memory (recomputed on every move, and on every scroll
// of the grid, so a block under a still pointer follows the grid while it edge-scrolls); the
// release writes the preview once, and only when it changed the start or the length. A press that
// never moved 4 px is a click.
//
// A press also arrives as mousedown: after a native drag-and-drop (a pool row dropped on the grid)
// this web view never saw that drag's button go up, so it reports the next press as a pointermove
// and sends no pointerdown, only the mousedown. A mousedown with no drag running starts one; the
// moves and the release still come as pointer events.
//
// Pointer events give window pixels; the grid's box is in page units. Offsets in the grid are
// page units, through the page-scale helpers.
import { useCallback, useEffect, useRef, useState, type MouseEvent, type RefObject } from "react";
import { flushSync } from "react-dom";
import type { Task } from "../data/records";
import { useStore } from "../data/store";
import type { ScrollHandle } from "../ui/ScrollRegion";
import { pageScale, toPageUnits } from "../ui/pageScale";
import type { DragMode } from "./PlannerBlock";
import { commitPreview } from "./plannerActions";
import { blockGeometry, moveBlock, resizeBlock, snapMinutes, type PlannedSlot } from "./plannerMath";

/** How far (page units) the pointer must travel before a press becomes a drag. */
export const DRAG_THRESHOLD = 4;

export interface Preview extends PlannedSlot {
  taskId: string;
}

interface Drag {
  taskId: string;
  mode: DragMode;
  block: HTMLElement;
  scale: number;
  startY: number;
  lastY: number;
  grabMinutes: number;
  moved: boolean;
}

export interface BlockDragOptions {
  grid: RefObject<HTMLElement | null>;
  scroll: RefObject<ScrollHandle | null>;
  hourPx: number;
  /** A press released without moving: the block was clicked. */
  onClick(task: Task, block: HTMLElement): void;
}

const storedTask = (id: string) => useStore.getState().tasks.find((t) => t.id === id);
const samePreview = (a: Preview | null, b: Preview | null) =>
  a === b || (a !== null && b !== null && a.taskId === b.taskId && a.plannedAt === b.plannedAt && a.plannedMins === b.plannedMins);

export function useBlockDrag({ grid, scroll, hourPx, onClick }: BlockDragOptions) {
  const [preview, setPreview] = useState<Preview | null>(null);
  const [draggingId, setDraggingId] = useState<string | null>(null);
  const drag = useRef<Drag | null>(null);
  const latest = useRef<Preview | null>(null);
  const hour = useRef(hourPx);
  hour.current = hourPx;
  const click = useRef(onClick);
  click.current = onClick;
  const detach = useRef<() => void>(() => {});

  /** The pointer's offset from the grid's top, in page units. */
  const offsetAt = useCallback(
    (clientY: number, scale: number) => toPageUnits(clientY, scale) - (grid.current?.getBoundingClientRect().top ?? 0),
    [grid],
  );

  const follow = useCallback(() => {
    const d = drag.current;
    if (!d?.moved) return;
    const task = storedTask(d.taskId);
    if (!task) return;
    const y = offsetAt(d.lastY, d.scale);
    const slot = d.mode === "move" ? moveBlock(task, y, d.grabMinutes, hour.current) : resizeBlock(task, d.mode, y, hour.current);
    const next = slot ? { taskId: d.taskId, ...slot } : null;
    if (samePreview(latest.current, next)) return;
    latest.current = next;
    // Drawn before the event returns: left to the scheduler, the preview waited a task or a frame
    // behind the pointer, and on a busy page the moves piled up behind it.
    flushSync(() => setPreview(next));
  }, [offsetAt]);

  const end = useCallback(
    (released: boolean) => {
      const d = drag.current;
      if (!d) return;
      drag.current = null;
      detach.current();
      scroll.current?.stopEdge();
      const last = latest.current;
      latest.current = null;
      setDraggingId(null);
      setPreview(null);
      if (d.moved && last) {
        const { taskId, ...slot } = last;
        commitPreview(taskId, slot).catch((error) => console.error("planner: could not save the block", error));
      }
      if (released && !d.moved) {
        const task = storedTask(d.taskId);
        if (task) click.current(task, d.block);
      }
    },
    [scroll],
  );

  const move = useCallback(
    (event: globalThis.PointerEvent) => {
      const d = drag.current;
      if (!d) return;
      d.lastY = event.clientY;
      if (!d.moved && toPageUnits(Math.abs(event.clientY - d.startY), d.scale) < DRAG_THRESHOLD) return;
      d.moved = true;
      scroll.current?.edgeToward(event.clientY);
      follow();
    },
    [follow, scroll],
  );

  const pointerDown = useCallback(
    (event: MouseEvent<HTMLElement>, task: Task, mode: DragMode, block: HTMLElement) => {
      if (event.button !== 0) return;
      event.stopPropagation();
      // The mousedown of a press whose pointerdown already started the drag.
      if (event.type === "mousedown" && drag.current) return;
      if ("pointerId" in event && typeof event.pointerId === "number") block.setPointerCapture?.(event.pointerId);
      const scale = pageScale();
      const geometry = blockGeometry(task, hour.current);
      const grabMinutes = mode === "move" && geometry ? snapMinutes(offsetAt(event.clientY, scale), hour.current) - geometry.start : 0;
      detach.current();
      latest.current = null;
      drag.current = { taskId: task.id, mode, block, scale, startY: event.clientY, lastY: event.clientY, grabMinutes, moved: false };
      setDraggingId(task.id);
      const up = () => end(true);
      const cancel = () => end(false);
      // On the window: the captured block may vanish meanwhile (the task deleted elsewhere).
      window.addEventListener("pointermove", move);
      window.addEventListener("pointerup", up);
      window.addEventListener("pointercancel", cancel);
      detach.current = () => {
        window.removeEventListener("pointermove", move);
        window.removeEventListener("pointerup", up);
        window.removeEventListener("pointercancel", cancel);
        detach.current = () => {};
      };
    },
    [end, move, offsetAt],
  );

  // While a drag runs, the grid scrolling under a still pointer moves the preview with it.
  useEffect(() => {
    const port = grid.current?.closest(".vl-scroll-port");
    if (!port) return;
    port.addEventListener("scroll", follow);
    return () => port.removeEventListener("scroll", follow);
  }, [grid, follow]);

  useEffect(() => () => detach.current(), []);

  return { preview, draggingId, pointerDown };
}
