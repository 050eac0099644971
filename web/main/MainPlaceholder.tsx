import { Mark } from "../shared/Mark";

/** What the main window shows until the workspace views exist. */
export function MainPlaceholder({ panelReady }: { panelReady: boolean }) {
  return (
    <main className="vl-placeholder">
      <Mark size={96} />
      <h1>Yoxel</h1>
      <p>The workspace is not built yet.</p>
      <p>{panelReady ? "The floating panel is running." : "The floating panel has not started."}</p>
    </main>
  );
}
