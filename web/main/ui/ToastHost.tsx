// The one toast of the main window: the store's toast for 2.2 s (5 s with Undo), then a 220 ms
// fade before the store lets it go. Every new toast (a new nonce, even with the same text) starts
// its time again.
import { useEffect, useState } from "react";
import { useStore, type Toast } from "../data/store";
import "./button.css";
import "./toast.css";

export const TOAST_MS = 2200;
export const TOAST_WITH_UNDO_MS = 5000;
export const TOAST_FADE_MS = 220;

export function ToastHost() {
  const toast = useStore((s) => s.toast);
  const clearToast = useStore((s) => s.clearToast);
  const [leaving, setLeaving] = useState<Toast | null>(null);

  useEffect(() => {
    if (!toast) return;
    let fade: ReturnType<typeof setTimeout> | undefined;
    const stay = setTimeout(
      () => {
        setLeaving(toast);
        fade = setTimeout(clearToast, TOAST_FADE_MS);
      },
      toast.undo ? TOAST_WITH_UNDO_MS : TOAST_MS,
    );
    return () => {
      clearTimeout(stay);
      clearTimeout(fade);
    };
  }, [toast, clearToast]);

  if (!toast) return null;
  const undo = toast.undo;
  return (
    <div className="vl-toast-layer" aria-live="polite" aria-atomic="true">
      <div key={toast.nonce} className={`vl-toast${leaving === toast ? " vl-toast-leaving" : ""}`}>
        <span className="vl-toast-text">{toast.text}</span>
        {undo ? (
          <button
            type="button"
            className="vl-pill vl-pill-small vl-toast-undo"
            onClick={() => {
              undo();
              clearToast();
            }}
          >
            Undo
          </button>
        ) : null}
      </div>
    </div>
  );
}
