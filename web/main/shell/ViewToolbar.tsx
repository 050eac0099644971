// The tabs of the views of a case (Ranked, Calendar, and Chat and Matrix while switched on).
import { useStore } from "../data/store";
import { effectiveView, toolbarViews } from "./navigation";

export function ViewToolbar() {
  const mainView = useStore((s) => s.mainView);
  const chatCapture = useStore((s) => s.settings.chatCapture);
  const matrixEnabled = useStore((s) => s.settings.matrixEnabled);
  const setMainView = useStore((s) => s.setMainView);
  const shown = effectiveView(mainView, chatCapture, matrixEnabled);
  return (
    <div className="vl-toolbar" role="tablist" aria-label="View">
      {toolbarViews(chatCapture, matrixEnabled).map((tab) => {
        const active = tab.view === shown;
        return (
          <button
            key={tab.view}
            type="button"
            role="tab"
            className={active ? "vl-toolbar-item vl-toolbar-active" : "vl-toolbar-item"}
            aria-selected={active}
            onClick={() => setMainView(tab.view)}
          >
            {tab.label}
          </button>
        );
      })}
    </div>
  );
}
