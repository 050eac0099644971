// The small pill over the main window that offers an update the background check found.
import { useCallback, useRef, useState } from "react";
import { installUpdate, type Update } from "./updates";
import "../ui/button.css";
import "./updatePill.css";

export function UpdatePill({ update, onDismiss }: { update: Update; onDismiss: () => void }) {
  const [installing, setInstalling] = useState(false);
  // A second press before the first re-rendered must not start a second install.
  const running = useRef(false);
  const install = useCallback(async () => {
    if (running.current) return;
    running.current = true;
    setInstalling(true);
    try {
      await installUpdate(update);
    } catch (error) {
      console.error("update install failed", error);
    } finally {
      // After a successful install the program restarts and this page is gone.
      running.current = false;
      setInstalling(false);
    }
  }, [update]);

  return (
    <div className="vl-update-pill" role="status">
      <span className="vl-update-pill-text">
        Update ready{update.version ? ` · ${update.version}` : ""}
      </span>
      <button type="button" className="vl-pill vl-pill-small vl-update-pill-install" onClick={install} disabled={installing}>
        {installing ? "Updating…" : "Install & restart ↻"}
      </button>
      <button type="button" className="vl-pill vl-pill-small vl-update-pill-dismiss" aria-label="Dismiss update" onClick={onDismiss} disabled={installing}>
        ×
      </button>
    </div>
  );
}
