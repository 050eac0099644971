// The settings page's "Updates" row: a manual check and the install, with a state of their own
// (independent of the pill's).
import { useCallback, useRef, useState } from "react";
import { checkUpdateOutcome, installUpdate, type Update } from "./updates";

export type UpdateRowState =
  | { kind: "idle" }
  | { kind: "checking" }
  | { kind: "none" }
  | { kind: "failed" }
  | { kind: "found"; update: Update }
  | { kind: "installing"; update: Update };

/** The row's note for a state. */
export function updateRowNote(state: UpdateRowState): string {
  switch (state.kind) {
    case "idle":
      return "Yoxel updates itself in the background.";
    case "checking":
      return "Checking…";
    case "none":
      return "You're up to date.";
    case "failed":
      return "Could not check for updates.";
    case "found":
      return `Update available${state.update.version ? ` — ${state.update.version}` : ""}.`;
    case "installing":
      return "Downloading and installing…";
  }
}

export interface UpdateRow {
  state: UpdateRowState;
  note: string;
  /** "Install & restart" (highlighted) with an update found, else "Check for updates". */
  action: "install" | "check";
  busy: boolean;
  press: () => void;
}

export function useUpdateRow(): UpdateRow {
  const [state, setState] = useState<UpdateRowState>({ kind: "idle" });
  // The state as of the last press, so that a press before the next render is judged right.
  const current = useRef<UpdateRowState>(state);
  const move = useCallback((next: UpdateRowState) => {
    current.current = next;
    setState(next);
  }, []);

  const press = useCallback(() => {
    const now = current.current;
    if (now.kind === "checking" || now.kind === "installing") return;
    if (now.kind === "found") {
      const update = now.update;
      move({ kind: "installing", update });
      installUpdate(update).catch((error) => {
        console.error("update install failed", error);
        move({ kind: "found", update });
      });
      return;
    }
    move({ kind: "checking" });
    void checkUpdateOutcome().then((outcome) =>
      move(outcome.kind === "found" ? { kind: "found", update: outcome.update } : { kind: outcome.kind }),
    );
  }, [move]);

  return {
    state,
    note: updateRowNote(state),
    action: state.kind === "found" ? "install" : "check",
    busy: state.kind === "checking" || state.kind === "installing",
    press,
  };
}
