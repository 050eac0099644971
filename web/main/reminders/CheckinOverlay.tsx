// The check-in dialog: one returning task at a time, asked whether it is done, not started, or
// to be snoozed again.
import { useRef } from "react";
import type { Task } from "../data/records";
import { useFocusTrap } from "../ui/useFocusTrap";
import { checkinQuestion } from "../tasks/checkinTime";
import { SnoozeAgainMenu } from "./SnoozeAgainMenu";
import { complete, snoozeForCheckin } from "../tasks/operations/table";
import { run } from "../tasks/operations/run";
import "../ui/button.css";
import "../ui/action.css";
import "../ui/surface.css";
import "./checkin.css";
import { useServices } from "../services/pageServices";

export function CheckinOverlay({ queue, advance }: { queue: readonly Task[]; advance: () => void }) {
  if (queue.length === 0) return null;
  return <CheckinCard key={queue[0].id} task={queue[0]} waiting={queue.length - 1} advance={advance} />;
}

function CheckinCard({ task, waiting, advance }: { task: Task; waiting: number; advance: () => void }) {
  const { telemetry } = useServices();
  const card = useRef<HTMLDivElement>(null);
  useFocusTrap(card);

  const act = (work: () => Promise<void>) => {
    work()
      .catch((error) => console.error("check-in: could not save the task", error))
      .finally(advance);
  };
  const markDone = () => act(async () => void (await run(complete, { id: task.id }, "checkin", telemetry)));
  const snoozeAgain = (minutes: number) => act(async () => void (await run(snoozeForCheckin, { id: task.id, minutes }, "checkin", telemetry)));

  return (
    <div className="vl-checkin-overlay">
      <div ref={card} className="vl-surface vl-checkin-card" role="dialog" aria-modal="true" aria-label="Check-in">
        <h2 className="vl-checkin-title">{task.title}</h2>
        <p className="vl-checkin-question">{checkinQuestion(task.checkinCount)}</p>
        <div className="vl-checkin-actions">
          <button type="button" className="vl-pill vl-action vl-action-done" onClick={markDone}>
            Done
          </button>
          <button type="button" className="vl-pill vl-action" onClick={advance}>
            Not started
          </button>
          <SnoozeAgainMenu onCommit={snoozeAgain} />
        </div>
        {waiting > 0 ? <p className="vl-checkin-remaining">{`${waiting} more waiting`}</p> : null}
      </div>
    </div>
  );
}
