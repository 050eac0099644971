// A task seen as a small project: its state and dates, its progress over its steps (subtasks),
// one "next step" line, the checklist and the notes. The typed next step and notes are filled from
// the task when it is opened (the sheet mounts one detail per task) and stored when left.
import { useState } from "react";
import type { Task } from "../data/records";
import { useStore } from "../data/store";
import { markText } from "../taskrow/rowLogic";
import { toggleSubtaskDone } from "../taskrow/taskActions";
import { EditableTitle } from "../taskrow/EditableTitle";
import { useInlineEdit } from "../taskrow/useInlineEdit";
import { SubmitField } from "../ui/SubmitField";
import "../ui/field.css";
import { addStep, deleteStep, renameStep, storeNextStep, storeProjectNotes } from "./projectActions";
import { dueTag, NEXT_STEP_MAX, plannedTag, projectState, projectSteps } from "./projectLogic";
import { useServices } from "../services/pageServices";

function StepLine({ step }: { step: Task }) {
  const { telemetry } = useServices();
  const edit = useInlineEdit((typed) => void renameStep(step.id, typed, telemetry));
  const done = step.status === "done";
  return (
    <li className={done ? "vl-proj-step is-done" : "vl-proj-step"}>
      <button
        type="button"
        className={done ? "vl-mini-tick is-done" : "vl-mini-tick"}
        aria-label={done ? "Mark not done" : "Mark done"}
        onClick={() => void toggleSubtaskDone(step.id, telemetry, "project")}
      />
      <EditableTitle
        edit={edit}
        text={step.title}
        label="Step title"
        lineClass="vl-proj-step-title"
        editorClass="vl-field vl-proj-step-edit"
        caret="all"
        title="Click to rename"
      />
      <button
        type="button"
        className="vl-proj-step-x"
        aria-label={`Delete step: ${step.title}`}
        title="Delete this step"
        onClick={() => void deleteStep(step.id, telemetry)}
      >
        ✕
      </button>
    </li>
  );
}

export function ProjectDetail({ taskId }: { taskId: string }) {
  const { telemetry } = useServices();
  const tasks = useStore((s) => s.tasks);
  const task = tasks.find((t) => t.id === taskId);
  const [nextStep, setNextStep] = useState(task?.projectData?.nextStep ?? "");
  const [notes, setNotes] = useState(task?.notes ?? "");

  if (!task) return <p className="vl-proj-gone">That task is gone.</p>;
  const steps = projectSteps(tasks, task.id);
  const done = steps.filter((s) => s.status === "done").length;
  const planned = task.plannedAt ? plannedTag(task.plannedAt) : null;

  return (
    <div className="vl-proj">
      <h2 className="vl-proj-title">{task.title}</h2>
      <div className="vl-proj-tags">
        <span className="vl-tag">{projectState(task, steps)}</span>
        {task.dueAt ? <span className="vl-tag">{dueTag(task.dueAt)}</span> : null}
        {task.flag > 0 ? <span className="vl-tag vl-tag-flag">{markText(task.flag)}</span> : null}
        {planned ? <span className="vl-tag">{planned}</span> : null}
      </div>
      {steps.length > 0 ? (
        <div className="vl-proj-progress">
          <span>{`${done} of ${steps.length}`}</span>
          <span className="vl-bar" aria-hidden="true">
            <span className="vl-bar-fill" style={{ width: `${(done / steps.length) * 100}%` }} />
          </span>
        </div>
      ) : null}
      <h3 className="vl-proj-head">Next step</h3>
      <input
        className="vl-field vl-next-input"
        aria-label="Next step"
        maxLength={NEXT_STEP_MAX}
        placeholder="What do you actually do next?"
        value={nextStep}
        onChange={(e) => setNextStep(e.currentTarget.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter") e.currentTarget.blur();
        }}
        onBlur={() => void storeNextStep(task.id, nextStep)}
      />
      <h3 className="vl-proj-head">Checklist</h3>
      {steps.length === 0 ? <p className="vl-proj-empty">No steps yet.</p> : null}
      {steps.length > 0 ? (
        <ul className="vl-proj-steps">
          {steps.map((step) => (
            <StepLine key={step.id} step={step} />
          ))}
        </ul>
      ) : null}
      <SubmitField
        className="vl-field vl-proj-addstep"
        aria-label="Add a step"
        placeholder="+ add a step…"
        clearOnEscape
        onSubmit={(typed) => void addStep(task, typed, telemetry)}
      />
      <h3 className="vl-proj-head">Notes</h3>
      <textarea
        className="vl-field vl-proj-notes"
        aria-label="Notes"
        rows={6}
        placeholder="Anything worth keeping — numbers, names, what the office said."
        value={notes}
        onChange={(e) => setNotes(e.currentTarget.value)}
        onBlur={() => void storeProjectNotes(task.id, notes)}
      />
      <button type="button" className="vl-proj-back" onClick={() => useStore.getState().setProjectTaskId(null)}>
        ← Back to today
      </button>
    </div>
  );
}
