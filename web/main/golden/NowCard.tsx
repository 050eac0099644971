// The card of the ladder's Now tier: why this task leads, a large tick, its title, and its steps.
import type { Task } from "../data/records";
import type { MorphAnchor } from "../ui/morphAnchor";
import { toggleDone } from "./actions";
import { openAnchor } from "./GoldenRow";
import { nowWhy } from "./ladder";
import { useServices } from "../services/pageServices";

export interface NowCardProps {
  task: Task;
  /** The task's subtasks that are not archived, in subtask order. */
  steps: readonly Task[];
  onOpen: (task: Task, anchor: MorphAnchor) => void;
}

export function NowCard({ task, steps, onOpen }: NowCardProps) {
  const { telemetry } = useServices();
  const why = nowWhy(task);
  const done = steps.filter((s) => s.status === "done").length;
  return (
    <article className="g-now" data-private={task.keepPrivate || undefined}>
      <p className="g-now-why">
        {why.mark ? (
          <span className="g-chip" data-kind="flag">
            {why.mark}
          </span>
        ) : null}
        {why.text}
      </p>
      <div className="g-now-main">
        <input
          type="checkbox"
          className="g-tick"
          data-size="large"
          aria-label={`Complete ${task.title}`}
          checked={task.status === "done"}
          onChange={() => void toggleDone(task, telemetry)}
        />
        <button type="button" className="g-now-title" onClick={(e) => onOpen(task, openAnchor(e))}>
          {task.title}
        </button>
      </div>
      <footer className="g-now-foot">
        {steps.length > 0 ? (
          <span className="g-steps-bars">
            {steps.map((s) => (
              <i key={s.id} className="g-steps-bar" data-on={s.status === "done" || undefined} />
            ))}
            <span className="g-steps-text">{`${done} of ${steps.length} steps`}</span>
          </span>
        ) : (
          <span className="g-steps-text">No steps yet</span>
        )}
        <button type="button" className="g-btn" data-variant="primary" onClick={(e) => onOpen(task, openAnchor(e))}>
          Open
        </button>
      </footer>
    </article>
  );
}
