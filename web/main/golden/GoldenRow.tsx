// One task of the golden case workspace: its tick, the title and the note edited in place, the
// one status chip and the button that opens the detail. Everything else happens in the drawer.
import { memo, useEffect, type MouseEvent } from "react";
import type { Task } from "../data/records";
import { activationOf, anchorFrom } from "../morph/anchor";
import { updateTask } from "../tasks/taskOps";
import { rename } from "../tasks/operations/table";
import { run } from "../tasks/operations/run";
import { EditableTitle, notesKeys } from "../taskrow/EditableTitle";
import { NOTES_PLACEHOLDER } from "../taskrow/rowLogic";
import { useInlineEdit, type InlineEdit } from "../taskrow/useInlineEdit";
import { fitHeight } from "../ui/fitHeight";
import type { MorphAnchor } from "../ui/morphAnchor";
import { keepSuggestion, toggleDone } from "./actions";
import { chipFor, type RowSize, type StepCount } from "./ladder";
import { typedNotes, typedTitle } from "./textRules";
import { useServices } from "../services/pageServices";

export type EditField = "title" | "notes";

export interface GoldenRowProps {
  task: Task;
  size: RowSize;
  selected: boolean;
  sectionName: string | null;
  steps: StepCount | undefined;
  /** A field to start editing now (from the menu); `onEditTaken` says it was. */
  editField: EditField | null;
  onEditTaken: () => void;
  onOpen: (task: Task, anchor: MorphAnchor) => void;
  onMenu: (task: Task, x: number, y: number) => void;
}

export const openAnchor = (event: MouseEvent<HTMLElement>): MorphAnchor => anchorFrom(event.currentTarget, activationOf(event));

export const GoldenRow = memo(function GoldenRow({ task, size, selected, sectionName, steps, editField, onEditTaken, onOpen, onMenu }: GoldenRowProps) {
  const { telemetry } = useServices();
  const title = useInlineEdit((text) => {
    const next = typedTitle(text, task.title);
    if (next !== null) void run(rename, { id: task.id, title: next }, "golden", telemetry);
  });
  const notes = useInlineEdit((text) => {
    const change = typedNotes(text, task.notes);
    if (change) void updateTask(task.id, change);
  });

  useEffect(() => {
    if (!editField) return;
    if (editField === "title") title.open(task.title, "end", false);
    else notes.open(task.notes ?? "", "end", false);
    onEditTaken();
  }, [editField, onEditTaken, title, notes, task.title, task.notes]);

  const done = task.status === "done";
  const editing = title.editing || notes.editing;
  const showNote = Boolean(task.notes) || size !== "then";
  return (
    <div
      className="g-row"
      data-size={size}
      data-sel={selected || undefined}
      data-editing={editing || undefined}
      data-private={task.keepPrivate || undefined}
      onContextMenu={(event) => {
        event.preventDefault();
        onMenu(task, event.clientX, event.clientY);
      }}
    >
      <input type="checkbox" className="g-tick" aria-label={`Complete ${task.title}`} checked={done} onChange={() => void toggleDone(task, telemetry)} />
      <div className="g-row-main">
        <EditableTitle
          edit={title}
          text={task.title}
          label="Task name"
          lineClass={`g-row-title${done ? " is-done" : ""}`}
          editorClass="g-row-title-input"
          caret="end"
          title="Click to rename"
        />
        {showNote ? <NoteLine edit={notes} notes={task.notes} /> : null}
      </div>
      <StatusChip task={task} sectionName={sectionName} steps={steps} />
      <button type="button" className="g-row-open" aria-label={`Open ${task.title}`} title="Open details" onClick={(e) => onOpen(task, openAnchor(e))}>
        ›
      </button>
    </div>
  );
});


function NoteLine({ edit, notes }: { edit: InlineEdit; notes: string | undefined }) {
  if (edit.editing) {
    return (
      <textarea
        ref={edit.editorRef}
        className="g-row-note-input"
        aria-label="Note"
        placeholder={NOTES_PLACEHOLDER}
        rows={1}
        value={edit.text}
        onChange={(e) => {
          edit.setText(e.currentTarget.value);
          fitHeight(e.currentTarget);
        }}
        onKeyDown={(e) => notesKeys(e, edit.finish)}
        onBlur={() => edit.finish(true)}
      />
    );
  }
  return (
    <button
      ref={edit.lineRef}
      type="button"
      className={`g-row-note${notes ? "" : " is-empty"}`}
      title="Click to edit the note"
      onClick={(e) => edit.openFromClick(e, notes ?? "", "end")}
      onKeyDown={(e) => edit.openFromKey(e, notes ?? "")}
    >
      {notes ?? NOTES_PLACEHOLDER}
    </button>
  );
}

/** The one chip of a row; a suggestion's is the button that keeps it. */
export function StatusChip({ task, sectionName, steps }: { task: Task; sectionName: string | null; steps: StepCount | undefined }) {
  const { telemetry } = useServices();
  const chip = chipFor(task, sectionName, steps);
  if (!chip) return null;
  if (chip.kind === "keep") {
    return (
      <button
        type="button"
        className="g-chip"
        data-kind="keep"
        onClick={(e) => {
          e.stopPropagation();
          void keepSuggestion(task, telemetry);
        }}
      >
        {chip.text}
      </button>
    );
  }
  return (
    <span className="g-chip" data-kind={chip.kind}>
      {chip.text}
    </span>
  );
}
