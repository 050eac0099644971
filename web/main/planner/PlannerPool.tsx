// "Not planned yet": the case's open top-level tasks without a time, under a handle that opens and
// shuts the list (a drag over the handle opens it). Each row drags onto the grid.
import type { DragEvent } from "react";
import { TASK_DRAG_TYPE } from "../caselist/useListDrag";
import type { Task } from "../data/records";
import { CategoryDot } from "../ui/CategoryDot";

export interface PlannerPoolProps {
  pool: readonly Task[];
  open: boolean;
  onToggle: (open: boolean) => void;
  /** A row starts to drag: the grid's ghost takes its length. */
  onRowDragStart: (task: Task) => void;
  onRowDragEnd: () => void;
}

export function PlannerPool({ pool, open, onToggle, onRowDragStart, onRowDragEnd }: PlannerPoolProps) {
  const startDrag = (event: DragEvent<HTMLElement>, task: Task) => {
    event.dataTransfer.setData(TASK_DRAG_TYPE, task.id);
    event.dataTransfer.effectAllowed = "move";
    onRowDragStart(task);
  };
  return (
    <div className="vl-pool">
      <button
        type="button"
        className="vl-pool-handle"
        aria-expanded={open}
        onClick={() => onToggle(!open)}
        onDragEnter={() => onToggle(true)}
        onDragOver={(event) => {
          event.preventDefault();
          if (!open) onToggle(true);
        }}
      >
        <span className="vl-pool-caret" aria-hidden="true">
          ▸
        </span>
        <span className="vl-pool-label">Not planned yet</span>
        <span className="vl-pool-count">{pool.length}</span>
      </button>
      {open ? (
        <div className="vl-pool-body">
          {pool.length === 0 ? <p className="vl-rail-empty">Everything open has a time.</p> : null}
          {pool.map((task) => (
            <div key={task.id} className="vl-pool-row" draggable data-task-id={task.id} onDragStart={(event) => startDrag(event, task)} onDragEnd={onRowDragEnd}>
              <CategoryDot category={task.category} />
              <span className="vl-pool-title">{task.title}</span>
            </div>
          ))}
          <p className="vl-grid-hint">Drag one onto an hour — it snaps to the quarter hour. A whole section lands back to back.</p>
        </div>
      ) : null}
    </div>
  );
}
