// The Task settings dialog: every field of one task, each stored as one update of the task when
// it changes. Typed text stays in the dialog until its field is left; the sliders store when
// they are let go. It lives in an origin-morph surface, which hands in the surface and close
// control references.
import { useEffect, useMemo, useRef, useState, type RefObject } from "react";
import type { Task } from "../data/records";
import { useStore } from "../data/store";
import { subtasksInOrder } from "../tasks/ordering";
import { updateTask } from "../tasks/taskOps";
import { move, setFlag } from "../tasks/operations/table";
import { run } from "../tasks/operations/run";
import { SubmitField } from "../ui/SubmitField";
import { DueDateField } from "./DueDateField";
import { notesToStore, NOTES_PLACEHOLDER, titleToStore } from "./rowLogic";
import { SnoozeMenu } from "./SnoozeMenu";
import { addSubtaskTitled, deleteTask, toggleSubtaskDone } from "./taskActions";
import "../ui/button.css";
import "../ui/chip.css";
import "../ui/field.css";
import "./popup.css";
import { useServices } from "../services/pageServices";

export interface TaskSettingsPopupProps {
  taskId: string;
  onClose: () => void;
  /** Closes at once, without the shrinking (after a delete). */
  onCloseImmediately: () => void;
  surfaceRef: (element: HTMLElement | null) => void;
  closeRef: RefObject<HTMLElement | null>;
}

const FLAG_LABELS = ["—", "!", "!!", "!!!"];

/** A field's text while it is being typed in; otherwise it follows the stored value. */
function useDraft(stored: string) {
  const [draft, setDraft] = useState(stored);
  const typing = useRef(false);
  useEffect(() => {
    if (!typing.current) setDraft(stored);
  }, [stored]);
  return {
    value: draft,
    onFocus: () => (typing.current = true),
    onChange: (text: string) => setDraft(text),
    /** Ends the typing and answers the typed text. */
    leave: (): string => {
      typing.current = false;
      return draft;
    },
    reset: () => setDraft(stored),
  };
}

/** A 0..100 slider that shows its live value and stores it when let go (pointer, key or leaving it). */
function ScoreSlider({ label, value, onStore }: { label: string; value: number; onStore: (n: number) => void }) {
  const [live, setLive] = useState(value);
  useEffect(() => setLive(value), [value]);
  const store = () => {
    if (live !== value) onStore(live);
  };
  return (
    <label className="vl-popup-slider">
      <span>{`${label} ${live}`}</span>
      <input
        type="range"
        min={0}
        max={100}
        value={live}
        onChange={(e) => setLive(Number(e.currentTarget.value))}
        onPointerUp={store}
        onKeyUp={store}
        onBlur={store}
      />
    </label>
  );
}

export function TaskSettingsPopup({ taskId, onClose, onCloseImmediately, surfaceRef, closeRef }: TaskSettingsPopupProps) {
  const { telemetry } = useServices();
  const tasks = useStore((s) => s.tasks);
  const cases = useStore((s) => s.cases);
  const task = tasks.find((t) => t.id === taskId);
  const title = useDraft(task?.title ?? "");
  const notes = useDraft(task?.notes ?? "");
  const subtasks = useMemo(() => (task && !task.parentId ? subtasksInOrder(tasks, task.id).filter((s) => s.status !== "archived") : []), [tasks, task]);

  if (!task) return null;
  const update = (patch: Partial<Task>) => void updateTask(task.id, patch);

  const leaveTitle = () => {
    const text = titleToStore(title.leave(), task.title);
    if (text !== null) update({ title: text });
    else title.reset();
  };
  const leaveNotes = () => {
    const change = notesToStore(notes.leave(), task.notes);
    if (change) update(change);
  };
  const remove = () => {
    onCloseImmediately();
    void deleteTask(task.id, telemetry, "taskSettings");
  };

  return (
    <div ref={surfaceRef} className="vl-popup" role="dialog" aria-label="Task settings">
      <input
        className="vl-field vl-popup-title"
        aria-label="Title"
        value={title.value}
        onFocus={title.onFocus}
        onChange={(e) => title.onChange(e.currentTarget.value)}
        onBlur={leaveTitle}
      />
      <textarea
        className="vl-field vl-popup-notes"
        aria-label="Notes"
        rows={2}
        placeholder={NOTES_PLACEHOLDER}
        value={notes.value}
        onFocus={notes.onFocus}
        onChange={(e) => notes.onChange(e.currentTarget.value)}
        onBlur={leaveNotes}
      />
      <div className="vl-popup-grid">
        <span className="vl-popup-label">Flag</span>
        <div className="vl-popup-flags" role="group" aria-label="Flag">
          {FLAG_LABELS.map((text, flag) => (
            <button
              key={flag}
              type="button"
              className={flag === task.flag ? "vl-chip vl-chip-on" : "vl-chip"}
              aria-pressed={flag === task.flag}
              onClick={() => void run(setFlag, { id: task.id, flag }, "taskSettings", telemetry)}
            >
              {text}
            </button>
          ))}
        </div>
        <label className="vl-popup-label" htmlFor={`due-${task.id}`}>
          Due
        </label>
        <DueDateField id={`due-${task.id}`} inputClass="vl-field vl-popup-date" dueAt={task.dueAt} onChange={(dueAt) => update({ dueAt })} />
        <label className="vl-popup-label" htmlFor={`case-${task.id}`}>
          Case
        </label>
        <select id={`case-${task.id}`} className="vl-field vl-popup-case" value={task.caseId} onChange={(e) => void run(move, { id: task.id, caseId: e.currentTarget.value }, "taskSettings", telemetry)}>
          {cases.map((c) => (
            <option key={c.id} value={c.id}>
              {c.name}
            </option>
          ))}
        </select>
        <span className="vl-popup-label">Snooze</span>
        <SnoozeMenu task={task} />
      </div>
      <ScoreSlider label="Urgency" value={task.urgency} onStore={(urgency) => update({ urgency })} />
      <ScoreSlider label="Importance" value={task.importance} onStore={(importance) => update({ importance })} />
      {task.parentId ? null : (
        <section className="vl-popup-subtasks" aria-label="Subtasks">
          <h3 className="vl-popup-label">Subtasks</h3>
          {subtasks.map((sub) => (
            <div key={sub.id} className={sub.status === "done" ? "vl-popup-sub is-done" : "vl-popup-sub"}>
              <button
                type="button"
                className={sub.status === "done" ? "vl-circle vl-circle-done" : "vl-circle"}
                aria-label="Toggle subtask"
                aria-pressed={sub.status === "done"}
                onClick={() => void toggleSubtaskDone(sub.id, telemetry)}
              />
              <span className="vl-popup-sub-title">{sub.title}</span>
            </div>
          ))}
          <SubmitField
            className="vl-field vl-popup-addsub"
            aria-label="Add subtask"
            placeholder="+ add subtask…"
            onSubmit={(typed) => void addSubtaskTitled(task, typed, telemetry)}
          />
        </section>
      )}
      <div className="vl-popup-foot">
        <button type="button" className="vl-btn vl-btn-danger" onClick={remove}>
          Delete task
        </button>
        <button type="button" className="vl-btn" ref={closeRef as RefObject<HTMLButtonElement>} onClick={onClose}>
          Close
        </button>
      </div>
    </div>
  );
}
