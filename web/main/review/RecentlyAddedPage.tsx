// The AI's suggestions waiting for a yes or no, in every case, grouped by case: each row keeps or
// discards one, and the rail keeps or drops them all (without asking).
import { useMemo } from "react";
import { useStore } from "../data/store";
import { TaskRow } from "../taskrow/TaskRow";
import { dropAll, keepAll } from "./reviewActions";
import { ReviewEmpty, ReviewLayout } from "./ReviewLayout";
import { caseCount, groupRuns, recentLabel, recentList } from "./reviewLogic";
import { useServices } from "../services/pageServices";

export function RecentlyAddedPage() {
  const { telemetry } = useServices();
  const tasks = useStore((s) => s.tasks);
  const cases = useStore((s) => s.cases);
  const list = useMemo(() => recentList(tasks), [tasks]);
  const groups = useMemo(() => groupRuns(list, (t) => recentLabel(t, cases)), [list, cases]);

  if (list.length === 0) {
    return <ReviewEmpty headline="Nothing waiting." note="When Yoxel turns something you wrote into tasks, they queue here for a yes or no first." />;
  }
  const spread = caseCount(list);
  const ids = list.map((t) => t.id);
  return (
    <ReviewLayout
      title="Recently added"
      subtitle="Yoxel suggested these. Keep the ones you want; the rest go."
      railLabel="Decide all of them"
      groups={groups}
      row={(task) => <TaskRow key={task.id} task={task} />}
      rail={
        <>
          <p className="vl-rev-figure">{list.length}</p>
          <p className="vl-rev-figure-n">{spread > 1 ? `waiting on you across ${spread} cases` : "waiting on you"}</p>
          <button type="button" className="vl-cta" onClick={() => void keepAll(ids, telemetry)}>
            {`Keep all ${list.length}`}
          </button>
          <button type="button" className="vl-cta vl-cta-quiet" onClick={() => void dropAll(ids, telemetry)}>
            Drop all
          </button>
        </>
      }
    />
  );
}
