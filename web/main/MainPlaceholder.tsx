import { Mark } from "../shared/Mark";
import { useStore } from "./data/store";

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

/** What the main window shows until the workspace views exist: what the database holds. */
export function MainPlaceholder({ panelReady }: { panelReady: boolean }) {
  const openTasks = useStore((s) => s.tasks.filter((t) => t.status === "open" && t.kind !== "heading").length);
  const cases = useStore((s) => s.cases.length);
  const aiNote = useStore((s) => s.aiNote);
  return (
    <main className="vl-placeholder">
      <Mark size={96} />
      <h1>Yoxel</h1>
      {aiNote && <p role="status">{aiNote}</p>}
      <p data-testid="data-summary">
        {plural(openTasks, "open task", "open tasks")} in {plural(cases, "case", "cases")}.
      </p>
      <p>The workspace is not built yet.</p>
      <p>{panelReady ? "The floating panel is running." : "The floating panel has not started."}</p>
    </main>
  );
}
