// One planned task on the day grid: its time and title, grips at both ends for resizing, and, once
// its time has passed unconfirmed, a tick (done) and a cross (take it off the day). Memoised: a
// drag re-renders only the blocks whose place or state changes, and of those only their box.
import { memo, type KeyboardEvent, type MouseEvent } from "react";
import type { Task } from "../data/records";
import { hhmmOfMinutes } from "../dates/times";
import type { BlockState } from "./plannerMath";

export type DragMode = "move" | "top" | "bottom";

export interface BlockHandlers {
  /** A primary-button press (pointerdown, then mousedown) on the body ("move") or a grip. */
  pointerDown(event: MouseEvent<HTMLElement>, task: Task, mode: DragMode, block: HTMLElement): void;
  contextMenu(event: MouseEvent<HTMLElement>, task: Task): void;
  /** Enter on the block. */
  open(task: Task, block: HTMLElement): void;
  confirmDone(task: Task): void;
  confirmNotDone(task: Task): void;
}

export interface PlannerBlockProps {
  /** The task as drawn (a drag's preview applied). */
  task: Task;
  start: number;
  top: number;
  height: number;
  lane: number;
  lanes: number;
  state: BlockState;
  dragging: boolean;
  handlers: BlockHandlers;
}

const DRAGGED_LAYER = 99;

/** A press on the block or one of its grips: a drag of the block in `mode`. */
const pressFor = (handlers: BlockHandlers, task: Task, mode: DragMode) => (event: MouseEvent<HTMLElement>) => {
  const block = event.currentTarget.closest<HTMLElement>(".vl-ev");
  if (block) handlers.pointerDown(event, task, mode, block);
};

export const PlannerBlock = memo(function PlannerBlock({ task, start, top, height, lane, lanes, state, dragging, handlers }: PlannerBlockProps) {
  const time = hhmmOfMinutes(start);
  const share = lanes > 0 ? lane / lanes : 0;
  const down = pressFor(handlers, task, "move");
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== "Enter" || event.target !== event.currentTarget) return;
    event.preventDefault();
    handlers.open(task, event.currentTarget);
  };

  return (
    <div
      className={`vl-ev vl-ev-${state}${dragging ? " vl-ev-dragging" : ""}`}
      role="button"
      tabIndex={0}
      aria-label={`${task.title}, ${time}`}
      data-task-id={task.id}
      style={{
        top,
        height,
        left: `calc(${share * 100}% + 5px)`,
        width: `calc(${(1 - share) * 100}% - 10px)`,
        zIndex: dragging ? DRAGGED_LAYER : lane + 1,
      }}
      onPointerDown={down}
      onMouseDown={down}
      onContextMenu={(event) => handlers.contextMenu(event, task)}
      onKeyDown={onKeyDown}
    >
      <BlockContent task={task} time={time} unconfirmed={state === "unconfirmed"} handlers={handlers} />
    </div>
  );
});

interface BlockContentProps {
  task: Task;
  time: string;
  unconfirmed: boolean;
  handlers: BlockHandlers;
}

// What a block shows. Apart from the block itself: during a drag the blocks around the dragged one
// change lanes on every move, and only their place is drawn again.
const BlockContent = memo(function BlockContent({ task, time, unconfirmed, handlers }: BlockContentProps) {
  const top = pressFor(handlers, task, "top");
  const bottom = pressFor(handlers, task, "bottom");
  // The confirm buttons act on a click; a press on them never starts a drag of the block.
  const stopPress = (event: MouseEvent) => event.stopPropagation();

  return (
    <>
      <span className="vl-ev-grip vl-ev-grip-top" aria-hidden="true" onPointerDown={top} onMouseDown={top} />
      <span className="vl-ev-time">{time}</span>
      <span className="vl-ev-title">{task.title}</span>
      {unconfirmed ? (
        <span className="vl-ev-confirm">
          <button type="button" aria-label={`Mark ${task.title} done`} onPointerDown={stopPress} onMouseDown={stopPress} onClick={() => handlers.confirmDone(task)}>
            ✓
          </button>
          <button type="button" aria-label={`Did not do ${task.title} — unplan it`} onPointerDown={stopPress} onMouseDown={stopPress} onClick={() => handlers.confirmNotDone(task)}>
            ✗
          </button>
        </span>
      ) : null}
      <span className="vl-ev-grip vl-ev-grip-bottom" aria-hidden="true" onPointerDown={bottom} onMouseDown={bottom} />
    </>
  );
});
