// The own-key row: whether a key is stored (the key itself is never kept or shown), and storing a
// new one.
import { useCallback, useEffect, useState } from "react";
import { callProgram, COMMANDS } from "../services/program";

export type KeyStatus = "checking" | "stored" | "missing";

export function useApiKey(): {
  status: KeyStatus;
  justStored: boolean;
  /** Stores `key`; true when it was stored (a failure is logged, never the key). */
  save: (key: string) => Promise<boolean>;
  typed: () => void;
} {
  const [status, setStatus] = useState<KeyStatus>("checking");
  const [justStored, setJustStored] = useState(false);

  useEffect(() => {
    // The answer is the key: only whether there is one is looked at.
    callProgram(COMMANDS.getApiKey).then(
      () => setStatus("stored"),
      () => setStatus("missing"),
    );
  }, []);

  const save = useCallback(async (key: string) => {
    try {
      await callProgram(COMMANDS.setApiKey, { key });
    } catch (error) {
      console.error("settings: could not store the key", error);
      return false;
    }
    setStatus("stored");
    setJustStored(true);
    return true;
  }, []);
  const typed = useCallback(() => setJustStored(false), []);
  return { status, justStored, save, typed };
}
