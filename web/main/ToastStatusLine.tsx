// The store's toast as one status line, until the shell's toast layer takes its place: the text
// stays 2.2 s, then the toast is cleared. (Undo buttons and the leaving animation belong to the
// toast layer.)
import { useEffect } from "react";
import { useStore } from "./data/store";

const TOAST_MS = 2_200;

export function ToastStatusLine() {
  const toast = useStore((s) => s.toast);
  useEffect(() => {
    if (!toast) return;
    const timer = setTimeout(() => useStore.getState().clearToast(), TOAST_MS);
    return () => clearTimeout(timer);
  }, [toast]);
  return (
    <p className="vl-toast-line" role="status" aria-live="polite">
      {toast?.text ?? ""}
    </p>
  );
}
