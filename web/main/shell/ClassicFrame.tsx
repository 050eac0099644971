// The classic layout: the sidebar, the destination area under its view tabs and, for a case, the
// rail. A script of its own (layouts.tsx): the page's first script draws the Brief without it.
import { useCallback, useState } from "react";
import type { Task } from "../data/records";
import { useStore } from "../data/store";
import type { MorphAnchor } from "../ui/morphAnchor";
import { DestinationEntrance } from "./DestinationEntrance";
import { destinationKey, effectiveView } from "./navigation";
import { destinationContent, ROUTES } from "../routes/routes";
import { ClassicSidebar } from "./sidebar/ClassicSidebar";
import { ViewToolbar } from "./ViewToolbar";

export function ClassicFrame() {
  const selection = useStore((s) => s.selection);
  const view = useStore((s) => effectiveView(s.mainView, s.settings.chatCapture, s.settings.matrixEnabled));
  const [projectAnchor, setProjectAnchor] = useState<MorphAnchor | null>(null);
  const openProject = useCallback((task: Task, anchor: MorphAnchor) => {
    setProjectAnchor(anchor);
    const store = useStore.getState();
    store.setSelectedTaskId(task.id);
    store.setProjectTaskId(task.id);
  }, []);
  const isCase = selection.kind === "case";
  const viewKey = destinationKey(selection, view);

  return (
    <>
      <ClassicSidebar />
      <main className="vl-main">
        {isCase ? <ViewToolbar /> : null}
        <DestinationEntrance viewKey={viewKey}>{destinationContent(selection, view, openProject)}</DestinationEntrance>
      </main>
      {isCase ? ROUTES.rail({ caseId: selection.id ?? "", openProject, projectAnchor }) : null}
    </>
  );
}
