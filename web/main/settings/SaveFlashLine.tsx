// The line at the foot of the settings page that says whether the last change was stored.
import { useEffect } from "react";
import { SaveFlash } from "../data/settings";

export const SAVED_MS = 2_100;
export const FAILED_MS = 6_000;

export function SaveFlashLine() {
  const outcome = SaveFlash((s) => s.outcome);
  const seq = SaveFlash((s) => s.seq);
  useEffect(() => {
    if (!outcome) return;
    const timer = setTimeout(() => SaveFlash.getState().clear(), outcome === "failed" ? FAILED_MS : SAVED_MS);
    return () => clearTimeout(timer);
  }, [outcome, seq]);
  return (
    <div className="vl-saved-flash-slot" role="status" aria-live="polite">
      {outcome ? (
        <p key={seq} className={`vl-surface vl-saved-flash${outcome === "failed" ? " is-failed" : ""}`}>
          {outcome === "failed" ? "Could not save — your change is applied but will not survive a restart." : "Saved"}
        </p>
      ) : null}
    </div>
  );
}
