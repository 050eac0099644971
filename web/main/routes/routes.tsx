// What the destination area and the rail show for each selection: one entry of ROUTES per view,
// with the props the route hands it. Views only: the layouts (shell/MainRoot.tsx picks one) sit
// above this table and place what it gives them.
//
// What the classic layout shows at a launch (a case's ranked list and its rail with the day planner)
// comes with the layout's script; every other view is a script of its own (laterViews.ts).
import type { ReactNode } from "react";
import { CaseList } from "../caselist/CaseList";
import type { Task } from "../data/records";
import type { MainView, Selection } from "../data/store";
import { DayPlanner } from "../planner/DayPlanner";
import { PlannerRail } from "../rail/PlannerRail";
import type { MorphAnchor } from "../ui/morphAnchor";
import {
  CalendarView,
  ChatDock,
  CompletedPage,
  MatrixView,
  OwnerStatsPage,
  RecentlyAddedPage,
  SettingsPage,
  SnoozedPage,
} from "./laterViews";

export interface CaseRouteProps {
  caseId: string;
  /** Opens a task as a project from the anchor of the gesture (the rail's project surface follows). */
  openProject: (task: Task, anchor: MorphAnchor) => void;
}

export interface Routes {
  caseRanked: (props: CaseRouteProps) => ReactNode;
  caseCalendar: (props: CaseRouteProps) => ReactNode;
  caseChat: (props: CaseRouteProps) => ReactNode;
  caseMatrix: (props: CaseRouteProps) => ReactNode;
  recent: () => ReactNode;
  snoozed: () => ReactNode;
  completed: () => ReactNode;
  calendar: () => ReactNode;
  settings: () => ReactNode;
  stats: () => ReactNode;
  /** The right-hand rail of a selected case, its own element (class vl-rail) included. */
  rail: (props: CaseRouteProps & { projectAnchor: MorphAnchor | null }) => ReactNode;
}

export const ROUTES: Routes = {
  caseRanked: ({ caseId, openProject }) => <CaseList caseId={caseId} onOpenProject={openProject} />,
  caseCalendar: ({ caseId }) => <CalendarView caseId={caseId} />,
  caseChat: ({ caseId }) => <ChatDock caseId={caseId} pane />,
  caseMatrix: ({ caseId }) => <MatrixView caseId={caseId} />,
  recent: () => <RecentlyAddedPage />,
  snoozed: () => <SnoozedPage />,
  completed: () => <CompletedPage />,
  calendar: () => <CalendarView caseId={null} />,
  settings: () => <SettingsPage />,
  stats: () => <OwnerStatsPage />,
  rail: ({ caseId, openProject, projectAnchor }) => (
    <PlannerRail
      caseId={caseId}
      projectAnchor={projectAnchor}
      planner={(planned, day) => <DayPlanner caseId={planned} day={day} onOpenProject={openProject} />}
    />
  ),
};

const CASE_ROUTES: Record<MainView, keyof Routes & `case${string}`> = {
  ranked: "caseRanked",
  calendar: "caseCalendar",
  chat: "caseChat",
  matrix: "caseMatrix",
};

/** The destination area's content for a selection and the case's effective view. */
export function destinationContent(selection: Selection, view: MainView, openProject: CaseRouteProps["openProject"]): ReactNode {
  if (selection.kind === "case") return ROUTES[CASE_ROUTES[view]]({ caseId: selection.id ?? "", openProject });
  return ROUTES[selection.kind]();
}
