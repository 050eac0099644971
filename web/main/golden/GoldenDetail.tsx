// The golden layout's task detail: the content of the drawer on the right edge (the golden shell
// opens and closes it). Every change goes to the store at once and is saved behind it; typed text
// stays in the field until the field is left.
import { useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent, type ReactNode, type RefObject } from "react";
import type { Task } from "../data/records";
import { useStore } from "../data/store";
import { readTime, startOfDay } from "../dates/days";
import { subtasksInOrder } from "../tasks/ordering";
import { updateTask } from "../tasks/taskOps";
import { move, rename } from "../tasks/operations/table";
import { run } from "../tasks/operations/run";
import { DueDateField } from "../taskrow/DueDateField";
import { NOTES_PLACEHOLDER } from "../taskrow/rowLogic";
import { fitHeight } from "../ui/fitHeight";
import { addStep, addToMyDay, deleteStep, DEFAULT_PLANNED_MINS, deleteWithUndo, setMark, snoozeToTomorrow, toggleStepDone } from "./actions";
import { leaveOnEnter, typedNotes, typedTitle } from "./textRules";
import { useServices } from "../services/pageServices";

export const MARKS = [
  { value: 0, label: "—", name: "No mark" },
  { value: 1, label: "!", name: "Worth noting" },
  { value: 2, label: "!!", name: "Important" },
  { value: 3, label: "!!!", name: "Urgent" },
] as const;

export const TODAY_HOURS = [9, 13, 18, 21] as const;

export interface GoldenDetailProps {
  taskId: string;
  close: () => void;
  closeImmediately: () => void;
  surfaceRef?: (element: HTMLElement | null) => void;
  closeRef?: RefObject<HTMLElement | null>;
}

export function GoldenDetail(props: GoldenDetailProps) {
  const task = useStore((s) => s.tasks.find((t) => t.id === props.taskId));
  // Keyed by the task: another task starts with nothing typed.
  return task ? <DetailBody key={task.id} task={task} {...props} /> : <section ref={props.surfaceRef} className="g-detail" aria-label="Task" />;
}

const save = (id: string, patch: Partial<Task>) => void updateTask(id, patch);

/** A text area that grows with its content (its rest height comes from `rows`). */
function GrowingField(props: {
  value: string;
  rows: number;
  label: string;
  className: string;
  placeholder?: string;
  onType: (text: string) => void;
  onLeave: () => void;
  onKeyDown?: (event: KeyboardEvent<HTMLTextAreaElement>) => void;
}) {
  const area = useRef<HTMLTextAreaElement>(null);
  useLayoutEffect(() => {
    if (area.current) fitHeight(area.current);
  }, [props.value]);
  return (
    <textarea
      ref={area}
      className={`g-field-input ${props.className}`}
      aria-label={props.label}
      rows={props.rows}
      value={props.value}
      placeholder={props.placeholder}
      onChange={(e) => props.onType(e.currentTarget.value)}
      onBlur={props.onLeave}
      onKeyDown={props.onKeyDown}
    />
  );
}

function DetailBody({ task, close, closeImmediately, surfaceRef, closeRef }: GoldenDetailProps & { task: Task }) {
  const { telemetry } = useServices();
  const cases = useStore((s) => s.cases);
  const allTasks = useStore((s) => s.tasks);
  const [name, setName] = useState<string | null>(null);
  const [note, setNote] = useState<string | null>(null);
  const steps = useMemo(
    () => (task.parentId ? [] : subtasksInOrder(allTasks, task.id).filter((t) => t.status !== "archived")),
    [allTasks, task.id, task.parentId],
  );
  const caseName = cases.find((c) => c.id === task.caseId)?.name ?? "Task";
  const plannedHour = readTime(task.plannedAt)?.getHours() ?? null;
  const doneSteps = steps.filter((s) => s.status === "done").length;

  const leaveName = () => {
    if (name === null) return;
    const title = typedTitle(name, task.title);
    setName(null);
    if (title !== null) void run(rename, { id: task.id, title }, "golden", telemetry);
  };
  const leaveNote = () => {
    if (note === null) return;
    const change = typedNotes(note, task.notes);
    setNote(null);
    if (change) save(task.id, change);
  };
  const planAt = (hour: number | null) => {
    if (hour === null) return save(task.id, { plannedAt: undefined, plannedMins: undefined });
    const at = startOfDay(new Date());
    at.setHours(hour);
    save(task.id, { plannedAt: at.toISOString(), plannedMins: task.plannedMins ?? DEFAULT_PLANNED_MINS });
  };
  const remove = () => {
    // The drawer goes first, so nothing shows the task while it leaves the store.
    closeImmediately();
    void deleteWithUndo(task, telemetry);
  };

  return (
    <section ref={surfaceRef} className="g-detail" aria-label="Task">
      <header className="g-detail-head">
        <span className="g-detail-case">{caseName}</span>
        <button ref={closeRef as RefObject<HTMLButtonElement>} type="button" className="g-x" aria-label="Close" onClick={close}>
          ✕
        </button>
      </header>
      <div className="g-detail-body">
        <label className="g-field">
          <span className="g-field-label">Name</span>
          <GrowingField
            value={name ?? task.title}
            rows={1}
            label="Name"
            className="g-detail-title"
            onType={setName}
            onLeave={leaveName}
            onKeyDown={leaveOnEnter}
          />
        </label>
        <label className="g-field">
          <span className="g-field-label">Note</span>
          <GrowingField
            value={note ?? task.notes ?? ""}
            rows={3}
            label="Note"
            className="g-note-input"
            placeholder={NOTES_PLACEHOLDER}
            onType={setNote}
            onLeave={leaveNote}
          />
        </label>
        {task.parentId ? null : (
          <div className="g-steps">
            <div className="g-field-label">
              Steps{steps.length > 0 ? <b className="g-steps-count">{` ${doneSteps} / ${steps.length}`}</b> : null}
            </div>
            <ul className="g-step-list">
              {steps.map((step) => (
                <StepLine key={step.id} step={step} />
              ))}
            </ul>
            <button type="button" className="g-btn g-step-add" onClick={() => void addStep(task, telemetry)}>
              + Add a step
            </button>
          </div>
        )}
        <div className="g-facts">
          <Fact label="Mark">
            {MARKS.map((mark) => (
              <Pill key={mark.value} pressed={task.flag === mark.value} name={mark.name} onPress={() => void setMark(task, mark.value, telemetry)}>
                {mark.label}
              </Pill>
            ))}
          </Fact>
          <Fact label="When today">
            <Pill pressed={!task.plannedAt} onPress={() => planAt(null)}>
              None
            </Pill>
            {TODAY_HOURS.map((hour) => (
              <Pill key={hour} pressed={plannedHour === hour} onPress={() => planAt(hour)}>
                {String(hour).padStart(2, "0")}
              </Pill>
            ))}
          </Fact>
          <Fact label="Due">
            <DueDateField inputClass="g-date-input" label="Due" dueAt={task.dueAt} onChange={(dueAt) => save(task.id, { dueAt })} />
          </Fact>
          <Fact label="Case">
            {cases.map((c) => (
              <Pill key={c.id} pressed={task.caseId === c.id} onPress={() => void run(move, { id: task.id, caseId: c.id }, "golden", telemetry)}>
                {c.name}
              </Pill>
            ))}
          </Fact>
        </div>
      </div>
      <footer className="g-detail-foot">
        <button type="button" className="g-btn" onClick={() => void addToMyDay(task, telemetry)}>
          Add to my day
        </button>
        <button type="button" className="g-btn" onClick={() => void snoozeToTomorrow(task, telemetry)}>
          Snooze
        </button>
        <button type="button" className="g-btn" data-variant="danger" onClick={remove}>
          Delete
        </button>
      </footer>
    </section>
  );
}

function Fact({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="g-fact" role="group" aria-label={label}>
      <span className="g-field-label">{label}</span>
      <div className="g-pills">{children}</div>
    </div>
  );
}

function Pill({ pressed, name, onPress, children }: { pressed: boolean; name?: string; onPress: () => void; children: ReactNode }) {
  return (
    <button type="button" className="g-pill" aria-pressed={pressed} title={name} aria-label={name} onClick={onPress}>
      {children}
    </button>
  );
}

/** One step: its tick, its title as a field, and its delete button. */
function StepLine({ step }: { step: Task }) {
  const { telemetry } = useServices();
  const [typed, setTyped] = useState<string | null>(null);
  const done = step.status === "done";
  const leave = () => {
    if (typed === null) return;
    const title = typedTitle(typed, step.title);
    setTyped(null);
    if (title !== null) void run(rename, { id: step.id, title }, "goldenSteps", telemetry);
  };
  return (
    <li className={`g-step${done ? " is-done" : ""}`}>
      <input
        type="checkbox"
        className="g-tick"
        aria-label={`Complete ${step.title}`}
        checked={done}
        onChange={() => void toggleStepDone(step, telemetry)}
      />
      <input
        className="g-step-title"
        aria-label="Step"
        value={typed ?? step.title}
        onChange={(e) => setTyped(e.currentTarget.value)}
        onKeyDown={leaveOnEnter}
        onBlur={leave}
      />
      <button type="button" className="g-x" aria-label={`Delete ${step.title}`} onClick={() => void deleteStep(step, telemetry)}>
        ✕
      </button>
    </li>
  );
}
