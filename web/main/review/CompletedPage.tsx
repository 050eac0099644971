// What was finished, in every case, grouped by when; a tick puts one back on its list. The rail
// counts the last seven days and draws them as a spark.
import { useMemo } from "react";
import type { Task } from "../data/records";
import { useStore } from "../data/store";
import { dayFromKey, dayKey } from "../dates/days";
import { clockText } from "../dates/times";
import { useNowUntil } from "../ui/useNowUntil";
import { restoreTask } from "./reviewActions";
import { ReviewEmpty, ReviewLayout } from "./ReviewLayout";
import { completedLabel, completedList, completedSpark, groupRuns, nextMidnight, SPARK_DAYS, sparkBarPercent, type Spark } from "./reviewLogic";
import { useServices } from "../services/pageServices";

export function CompletedPage() {
  const { telemetry } = useServices();
  const tasks = useStore((s) => s.tasks);
  const list = useMemo(() => completedList(tasks), [tasks]);
  // Labels and the spark count calendar days, so today's midnight stands for now; the page is drawn
  // again at midnight, and a new date regroups.
  const today = dayKey(useNowUntil(nextMidnight));
  const groups = useMemo(() => groupRuns(list, (t) => completedLabel(t, dayFromKey(today) as Date)), [list, today]);
  const spark = useMemo(() => completedSpark(list, dayFromKey(today) as Date), [list, today]);

  if (list.length === 0) {
    return <ReviewEmpty headline="Nothing finished yet." note="Anything you tick off lands here, and stays undoable." />;
  }
  return (
    <ReviewLayout
      title="Completed"
      subtitle="Click a tick to bring one back."
      railLabel="This week"
      groups={groups}
      row={(task: Task) => {
        const archived = task.status === "archived";
        return (
          <div key={task.id} className="vl-rev-row">
            <button
              type="button"
              className="vl-rev-tick"
              aria-label={archived ? `Restore ${task.title}` : `Un-complete ${task.title}`}
              onClick={() => void restoreTask(task.id, telemetry)}
            >
              ✓
            </button>
            <span className={archived ? "vl-rev-name" : "vl-rev-name vl-rev-name-struck"}>{task.title}</span>
            {archived ? <span className="vl-rev-tag">archived</span> : null}
            <span className="vl-rev-time">{clockText(task.updatedAt)}</span>
          </div>
        );
      }}
      rail={
        <>
          <p className="vl-rev-figure">{spark.total}</p>
          <p className="vl-rev-figure-n">{spark.total === 1 ? "finished this week" : "finished in the last seven days"}</p>
          <SparkBars spark={spark} />
        </>
      }
    />
  );
}

function SparkBars({ spark }: { spark: Spark }) {
  return (
    <div className="vl-spark" role="img" aria-label={`${spark.total} finished in the last ${SPARK_DAYS} days`}>
      {spark.counts.map((count, i) => (
        <div key={i} className="vl-spark-col">
          <span className="vl-spark-track">
            <span className="vl-spark-bar" style={{ height: `${sparkBarPercent(count, spark.peak)}%` }} data-on={count > 0 ? 1 : 0} />
          </span>
          <span className="vl-spark-day">{spark.letters[i]}</span>
        </div>
      ))}
    </div>
  );
}
