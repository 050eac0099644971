// What the destination area and the rail show for each selection. Each route is one entry of
// ROUTES: a view replaces its placeholder here, with the props the route hands it, e.g.
//
//   caseRanked: ({ caseId, openProject }) => <CaseList caseId={caseId} onOpenProject={openProject} />,
//
// Nothing else in the shell changes when a view lands.
//
// What the classic layout shows at a launch (a case's ranked list and its rail with the day planner)
// is part of the page's first script; every other view is a script of its own (loadLater.tsx),
// loaded once the launch's frame is drawn (preloadViews) or when first shown, whichever comes first.
import type { ReactNode } from "react";
import { CaseList } from "../caselist/CaseList";
import type { Task } from "../data/records";
import type { MainView, Selection } from "../data/store";
import { DayPlanner } from "../planner/DayPlanner";
import { PlannerRail } from "../rail/PlannerRail";
import type { MorphAnchor } from "../ui/morphAnchor";
import { later } from "./loadLater";

const CalendarView = later(() => import("../calendar/CalendarView").then((m) => m.CalendarView));
const ChatDock = later(() => import("../chat/ChatDock").then((m) => m.ChatDock));
const GoldenShell = later(() => import("../golden/GoldenShell").then((m) => m.GoldenShell));
const MatrixView = later(() => import("../matrix/MatrixView").then((m) => m.MatrixView));
const CompletedPage = later(() => import("../review/CompletedPage").then((m) => m.CompletedPage));
const RecentlyAddedPage = later(() => import("../review/RecentlyAddedPage").then((m) => m.RecentlyAddedPage));
const SnoozedPage = later(() => import("../review/SnoozedPage").then((m) => m.SnoozedPage));
const SettingsPage = later(() => import("../settings/SettingsPage").then((m) => m.SettingsPage));
const OwnerStatsPage = later(() => import("../stats/OwnerStatsPage").then((m) => m.OwnerStatsPage));

/** Starts loading every view that is a script of its own (after the launch's frame is drawn). */
export function preloadViews(): void {
  for (const view of [CalendarView, ChatDock, MatrixView, CompletedPage, RecentlyAddedPage, SnoozedPage, SettingsPage, OwnerStatsPage, GoldenShell])
    view.preload().catch((error: unknown) => console.error("shell: could not load a view", error));
}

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
  /** The whole golden layout; its panes only once `layoutShown` (the login briefing comes first). */
  golden: (props: { layoutShown: boolean }) => ReactNode;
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
  golden: ({ layoutShown }) => <GoldenShell panesShown={layoutShown} />,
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
