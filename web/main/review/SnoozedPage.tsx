// What is snoozed, in every case, grouped by when it comes back; any of it can be woken at once.
import { useMemo } from "react";
import type { Task } from "../data/records";
import { useStore } from "../data/store";
import { useNowUntil } from "../ui/useNowUntil";
import { wakeTask } from "./reviewActions";
import { ReviewEmpty, ReviewLayout } from "./ReviewLayout";
import { groupRuns, snoozedLabel, snoozedList, snoozedRegroupAt, wakeText } from "./reviewLogic";
import { useServices } from "../services/pageServices";

export function SnoozedPage() {
  const tasks = useStore((s) => s.tasks);
  const { telemetry } = useServices();
  const wake = (task: Task) => void wakeTask(task.id, telemetry);
  const list = useMemo(() => snoozedList(tasks), [tasks]);
  // Regrouped when a wake time of today passes and at midnight.
  const now = useNowUntil((at) => snoozedRegroupAt(list, at));
  const groups = useMemo(() => groupRuns(list, (t) => snoozedLabel(t, now)), [list, now]);

  if (list.length === 0) {
    return <ReviewEmpty headline="Nothing snoozed." note="Push a task down the road and it waits here until its time." />;
  }
  const next = list[0];
  return (
    <ReviewLayout
      title="Snoozed"
      subtitle="They come back on their own — or wake one now."
      railLabel="Coming back next"
      groups={groups}
      row={(task) => (
        <div key={task.id} className="vl-rev-row">
          <span className="vl-rev-name">{task.title}</span>
          <span className="vl-rev-time">{wakeText(task)}</span>
          <button type="button" className="vl-pill vl-pill-small vl-rev-wake" onClick={() => wake(task)}>
            wake now
          </button>
        </div>
      )}
      rail={
        <>
          <p className="vl-rev-kicker">Next back</p>
          <p className="vl-rev-next">{next.title}</p>
          <p className="vl-rev-figure-n">{wakeText(next)}</p>
          <button type="button" className="vl-cta vl-cta-quiet" onClick={() => wake(next)}>
            Wake it now
          </button>
        </>
      }
    />
  );
}
