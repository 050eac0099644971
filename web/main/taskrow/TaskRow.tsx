// The row every task list draws for a task, a subtask or a section heading. A task row has its
// complete circle, its title and notes lines (each a button that opens an inline editor), its
// row bar, its suggestion controls and the drain line of a new AI suggestion. Lists hand in the
// handlers they support; a missing handler leaves its control out.
//
// Rows are memoised: a list passes stable handlers that take the task, so a change to one task
// draws only that row.
import { memo, useEffect, useMemo, useRef, useState, type DragEvent, type MouseEvent } from "react";
import type { Task } from "../data/records";
import { useStore } from "../data/store";
import { activationOf, anchorFrom } from "../morph/anchor";
import { useServices } from "../services/pageServices";
import type { MorphAnchor } from "../ui/morphAnchor";
import type { DropPlace } from "../tasks/ordering";
import {
  COMPLETE_DELAY_MS,
  drainRemaining,
  dueSuffix,
  markText,
  notesToStore,
  NOTES_PLACEHOLDER,
  shownMark,
  SUGGESTION_DRAIN_MS,
  titleToStore,
} from "./rowLogic";
import { completeTask, deleteTask, keepSuggestion } from "./taskActions";
import { updateTask } from "../tasks/taskOps";
import { rename } from "../tasks/operations/table";
import { run } from "../tasks/operations/run";
import type { Telemetry } from "../telemetry/telemetry";
import { InfoGlyph, PlusGlyph } from "../ui/glyphs";
import { EditableTitle, notesKeys } from "./EditableTitle";
import { useInlineEdit } from "./useInlineEdit";
import "../ui/field.css";
import "./taskrow.css";
import { fitHeight } from "../ui/fitHeight";

/** A list's drag handlers for its rows; each gets the row's task. */
export interface RowDragHandlers {
  onDragStart(event: DragEvent, task: Task): void;
  /** A drag onto the row: called for dragenter and dragover alike (see `dragProps`). */
  onDragOver(event: DragEvent, task: Task): void;
  onDragLeave(event: DragEvent, task: Task): void;
  onDrop(event: DragEvent, task: Task): void;
  onDragEnd(event: DragEvent): void;
}

export interface ChildCounts {
  done: number;
  total: number;
}

export interface TaskRowProps {
  task: Task;
  /** 1, 2, 3 … for the list's top-level tasks; the first three get the stronger circle. */
  rank?: number;
  asSubtask?: boolean;
  childCounts?: ChildCounts;
  /** Opens the title editor with the text selected when it turns on (a new item). */
  autoEdit?: boolean;
  onContextMenu?: (event: MouseEvent, task: Task) => void;
  onOpenDialog?: (task: Task, anchor: MorphAnchor) => void;
  onOpenProject?: (task: Task, anchor: MorphAnchor) => void;
  onAddSubtask?: (task: Task) => void;
  onCycleMark?: (task: Task) => void;
  drag?: RowDragHandlers;
  dropPlace?: DropPlace | null;
  /** This row is being dragged. */
  dragging?: boolean;
}

const DROP_CLASS: Record<DropPlace, string> = { before: "vl-drop-target", after: "vl-drop-below", into: "vl-drop-into" };

const prefersReducedMotion = () => typeof matchMedia === "function" && matchMedia("(prefers-reduced-motion: reduce)").matches;

/** Title and notes writes of a row: one update each, nothing for an unchanged or blank title. */
function commitTitle(task: Task, typed: string, telemetry: Telemetry): Promise<unknown> | void {
  const title = titleToStore(typed, task.title);
  if (title !== null) return run(rename, { id: task.id, title }, "list", telemetry);
}

function commitNotes(task: Task, typed: string): Promise<unknown> | void {
  const change = notesToStore(typed, task.notes);
  if (change) return updateTask(task.id, change);
}

// A move that brings the pointer onto another element gives the web view a dragenter and no
// dragover, and the drop status it reports for that move is the dragenter's: a row that accepted
// only dragover would refuse a drop let go right after the pointer entered it (or one of its lines).
function dragProps(task: Task, drag: RowDragHandlers | undefined, editing: boolean) {
  if (!drag) return {};
  const over = (e: DragEvent) => drag.onDragOver(e, task);
  return {
    draggable: !editing,
    onDragStart: (e: DragEvent) => drag.onDragStart(e, task),
    onDragEnter: over,
    onDragOver: over,
    onDragLeave: (e: DragEvent) => drag.onDragLeave(e, task),
    onDrop: (e: DragEvent) => drag.onDrop(e, task),
    onDragEnd: (e: DragEvent) => drag.onDragEnd(e),
  };
}

/** Opens the title editor, everything selected, when auto-edit turns on; only the switch on counts. */
function useAutoEdit(autoEdit: boolean | undefined, title: string, open: (text: string, caret: "all", byKeyboard: boolean) => void) {
  const current = useRef(title);
  current.current = title;
  useEffect(() => {
    if (autoEdit) open(current.current, "all", false);
  }, [autoEdit, open]);
}

export const TaskRow = memo(function TaskRow(props: TaskRowProps) {
  return props.task.kind === "heading" ? <HeadingRow {...props} /> : <TaskLine {...props} />;
});

function HeadingRow({ task, autoEdit, onContextMenu, drag, dropPlace }: TaskRowProps) {
  const { telemetry } = useServices();
  const edit = useInlineEdit((typed) => commitTitle(task, typed, telemetry));
  useAutoEdit(autoEdit, task.title, edit.open);
  const classes = ["vl-heading", dropPlace ? DROP_CLASS[dropPlace] : ""].filter(Boolean).join(" ");
  return (
    <div
      className={classes}
      data-task-id={task.id}
      onContextMenu={onContextMenu ? (e) => (e.preventDefault(), onContextMenu(e, task)) : undefined}
      {...dragProps(task, drag, edit.editing)}
    >
      <EditableTitle edit={edit} text={task.title} label="Section title" lineClass="vl-heading-title" editorClass="vl-field vl-edit-title vl-heading-edit" />
    </div>
  );
}



function TaskLine({
  task,
  rank,
  asSubtask = false,
  childCounts,
  autoEdit,
  onContextMenu,
  onOpenDialog,
  onOpenProject,
  onAddSubtask,
  onCycleMark,
  drag,
  dropPlace,
  dragging = false,
}: TaskRowProps) {
  const { structuring, telemetry } = useServices();
  const follow = useStore((s) => s.settings.marksFollowPriority);
  const selected = useStore((s) => s.selectedTaskId === task.id);
  const [completing, setCompleting] = useState(false);
  const title = useInlineEdit((typed) => commitTitle(task, typed, telemetry));
  const notes = useInlineEdit((typed) => commitNotes(task, typed));

  useAutoEdit(autoEdit, task.title, title.open);

  // A suggestion stays one until the user keeps or discards it (Recently added lists it till
  // then); the drain line only marks one made in the last 30 s, and runs in CSS alone, so rows
  // hold no timers however many suggestions a list shows.
  const suggestion = task.aiNew && task.status === "open";
  const remaining = useMemo(() => (suggestion ? drainRemaining(task.createdAt, Date.now()) : 0), [suggestion, task.createdAt]);

  const complete = (event: MouseEvent) => {
    event.stopPropagation();
    if (completing) return;
    setCompleting(true);
    // The completion goes on even if the row is gone meanwhile: the user asked for it.
    if (prefersReducedMotion()) void completeTask(task.id, telemetry);
    else setTimeout(() => void completeTask(task.id, telemetry), COMPLETE_DELAY_MS);
  };

  const anchorOf = (event: MouseEvent) => anchorFrom(event.currentTarget as HTMLElement, activationOf(event));
  const openProject = (event: MouseEvent) => {
    if (onOpenProject) onOpenProject(task, anchorOf(event));
    else {
      useStore.getState().setProjectTaskId(task.id);
      useStore.getState().setSelectedTaskId(task.id);
    }
  };
  const toggleSelection = () => {
    const { selectedTaskId, setSelectedTaskId } = useStore.getState();
    setSelectedTaskId(selectedTaskId === task.id ? null : task.id);
  };

  const mark = shownMark(task, follow, new Date());
  const editing = title.editing || notes.editing;
  const classes = [
    "vl-row2",
    task.aiNew ? "vl-row2-ainew" : "",
    asSubtask ? "vl-row2-sub" : "",
    task.keepPrivate ? "vl-row2-private" : "",
    completing ? "vl-row2-completing" : "",
    selected ? "vl-row2-selected" : "",
    dragging ? "is-dragging" : "",
    dropPlace ? DROP_CLASS[dropPlace] : "",
  ].filter(Boolean);
  const circle = ["vl-circle", !asSubtask && rank !== undefined && rank <= 3 ? "vl-circle-top" : "", completing ? "vl-circle-done" : ""].filter(Boolean);
  const stop = (event: MouseEvent) => event.stopPropagation();

  return (
    <div
      className={classes.join(" ")}
      data-task-id={task.id}
      onClick={toggleSelection}
      onContextMenu={onContextMenu ? (e) => (e.preventDefault(), onContextMenu(e, task)) : undefined}
      {...dragProps(task, drag, editing)}
    >
      <button type="button" className={circle.join(" ")} aria-label="Complete task" disabled={completing} onClick={complete} />
      <div className="vl-row2-body">
        <EditableTitle edit={title} text={task.title} label="Task title" lineClass="vl-row2-title" editorClass="vl-field vl-edit-title">
          {mark > 0 ? <span className="vl-flag">{`${markText(mark)} `}</span> : null}
          {task.title}
          {childCounts && childCounts.total > 0 ? <span className="vl-childcount">{` ${childCounts.done}/${childCounts.total}`}</span> : null}
        </EditableTitle>
        {notes.editing ? (
          <textarea
            ref={(el) => {
              notes.editorRef(el);
              if (el) fitHeight(el);
            }}
            className="vl-field vl-edit-notes"
            aria-label="Task notes"
            rows={1}
            value={notes.text}
            onClick={stop}
            onChange={(e) => {
              notes.setText(e.currentTarget.value);
              fitHeight(e.currentTarget);
            }}
            onKeyDown={(e) => notesKeys(e, notes.finish)}
            onBlur={() => notes.finish(true)}
          />
        ) : (
          <button
            ref={notes.lineRef}
            type="button"
            className={task.notes ? "vl-row2-notes" : "vl-row2-notes vl-notes-empty"}
            onClick={(e) => notes.openFromClick(e, task.notes ?? "")}
            onKeyDown={(e) => notes.openFromKey(e, task.notes ?? "")}
          >
            {task.notes || NOTES_PLACEHOLDER}
            {task.dueAt ? <span className="vl-row2-due">{dueSuffix(task.dueAt)}</span> : null}
          </button>
        )}
      </div>
      {asSubtask ? (
        onOpenDialog ? (
          <button type="button" className="vl-info" aria-label="Task settings" onClick={(e) => (stop(e), onOpenDialog(task, anchorOf(e)))}>
            <InfoGlyph />
          </button>
        ) : null
      ) : (
        <div className="vl-rowbar" onClick={stop}>
          <button type="button" className="vl-rowbar-btn" title="Open this task's project" aria-label="Open project" onClick={openProject}>
            ↗ Open project
          </button>
          {onCycleMark ? (
            <button type="button" className="vl-rowbar-btn" title="Cycle flag" aria-label="Cycle flag" onClick={() => onCycleMark(task)}>
              ⚑
            </button>
          ) : null}
          {onAddSubtask && !task.parentId ? (
            <button type="button" className="vl-rowbar-btn" title="Add a subtask" aria-label="Add a subtask" onClick={() => onAddSubtask(task)}>
              <PlusGlyph />
            </button>
          ) : null}
          {onOpenDialog ? (
            <button
              type="button"
              className="vl-rowbar-btn vl-info"
              title="Task settings"
              aria-label="Task settings"
              onClick={(e) => onOpenDialog(task, anchorOf(e))}
            >
              <InfoGlyph />
            </button>
          ) : null}
        </div>
      )}
      {task.structuring === "running" ? <span className="vl-badge">structuring…</span> : null}
      {task.structuring === "failed" ? (
        <button type="button" className="vl-badge vl-badge-failed" onClick={(e) => (stop(e), structuring.enqueue(task.id))}>
          failed — retry
        </button>
      ) : null}
      {task.aiNew ? (
        <span className="vl-prune" onClick={stop}>
          <button type="button" className="vl-prune-keep" aria-label="Keep task" onClick={() => void keepSuggestion(task.id, telemetry)}>
            ✓
          </button>
          <button type="button" className="vl-prune-discard" aria-label="Discard task" onClick={() => void deleteTask(task.id, telemetry)}>
            ✗
          </button>
        </span>
      ) : null}
      {remaining > 0 ? (
        <span
          className="vl-drain"
          aria-hidden="true"
          style={{ animationDuration: `${SUGGESTION_DRAIN_MS}ms`, animationDelay: `${remaining - SUGGESTION_DRAIN_MS}ms` }}
        />
      ) : null}
    </div>
  );
}
