// The right-hand rail of a selected case: the day picker over the case's day planner, and the
// project sheet that grows out of the element that opened a project and settles exactly over the
// rail. The rail widens with the lanes its day's planned blocks need (data-busy, 1 to 3).
import { useMemo, useState, type ReactNode } from "react";
import { useStore } from "../data/store";
import { startOfDay } from "../dates/days";
import { assignLanes, maxLanes } from "../dates/lanes";
import { plannedOnDay, plannedSpan } from "../dates/planned";
import type { MorphAnchor } from "../ui/morphAnchor";
import { OriginMorph } from "../morph/OriginMorph";
import { DayPicker } from "./DayPicker";
import { ProjectDetail } from "./ProjectDetail";
import "./rail.css";

export interface PlannerRailProps {
  caseId: string;
  /** Where an open project grows from (the shell keeps it from the opening gesture). */
  projectAnchor: MorphAnchor | null;
  /** The case's planner for the chosen day. */
  planner: (caseId: string, day: Date) => ReactNode;
}

/** The lanes the day's planned blocks need, held to 1..3 (the widths the rail has). */
export function railBusy(tasks: Parameters<typeof plannedOnDay>[0], day: Date): number {
  return Math.min(3, Math.max(1, maxLanes(assignLanes(plannedOnDay(tasks, day), plannedSpan))));
}

export function PlannerRail({ caseId, projectAnchor, planner }: PlannerRailProps) {
  const [day, setDay] = useState(() => startOfDay(new Date()));
  const [rail, setRail] = useState<HTMLElement | null>(null);
  const tasks = useStore((s) => s.tasks);
  const projectTaskId = useStore((s) => s.projectTaskId);
  const caseTasks = useMemo(() => tasks.filter((t) => t.caseId === caseId), [tasks, caseId]);
  const projectOpen = projectTaskId !== null && tasks.some((t) => t.id === projectTaskId);
  const busy = useMemo(() => (projectOpen ? 1 : railBusy(caseTasks, day)), [projectOpen, caseTasks, day]);

  return (
    <>
      <aside
        ref={setRail}
        className={projectOpen ? "vl-rail vl-rail-under-morph" : "vl-rail"}
        aria-label="Planner"
        data-busy={busy}
        aria-hidden={projectOpen || undefined}
        inert={projectOpen}
      >
        <div className="vl-rail-head">
          <DayPicker selected={day} onPick={setDay} tasks={caseTasks} />
        </div>
        {planner(caseId, day)}
      </aside>
      <OriginMorph
        openKey={projectOpen ? projectTaskId : null}
        anchor={projectAnchor}
        profile="classic-project"
        destination={rail}
        onCloseRequest={() => useStore.getState().setProjectTaskId(null)}
      >
        {({ retainedKey, surfaceRef, closeRef, close }) => (
          <section ref={surfaceRef} className="vl-project-morph-surface" aria-label="Project">
            <header className="vl-proj-bar">
              <span className="vl-proj-label">Project</span>
              <button type="button" className="vl-proj-close" aria-label="Close project" ref={closeRef as React.RefObject<HTMLButtonElement>} onClick={close}>
                ✕
              </button>
            </header>
            <ProjectDetail key={retainedKey} taskId={retainedKey} />
          </section>
        )}
      </OriginMorph>
    </>
  );
}
