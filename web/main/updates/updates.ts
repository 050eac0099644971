// Checking for a newer release and installing it: the updater service, then a restart into the
// new program.
import { relaunch } from "../../platform/process";
import { check, type Update } from "../../platform/updater";

export type { Update };

/** What a check came to: a newer release, nothing newer, or a failure (already logged). */
export type CheckOutcome = { kind: "found"; update: Update } | { kind: "none" } | { kind: "failed" };

/** Asks the update feed once. A failure is written to the console as "update check failed". */
export async function checkUpdateOutcome(): Promise<CheckOutcome> {
  try {
    const update = await check();
    return update ? { kind: "found", update } : { kind: "none" };
  } catch (error) {
    console.error("update check failed", error);
    return { kind: "failed" };
  }
}

/** The background check: the newer release, or null (nothing newer, or the check failed). */
export async function checkForUpdate(): Promise<Update | null> {
  const outcome = await checkUpdateOutcome();
  return outcome.kind === "found" ? outcome.update : null;
}

/** Downloads and installs `update`, then restarts into it. Rejects with either step's error. */
export async function installUpdate(update: Update): Promise<void> {
  await update.downloadAndInstall();
  await relaunch();
}
