// What the user does to cases: make one, rename it, make it the one that feeds the brief, keep it
// private, delete it. Each writes through the repositories and then brings the store in line;
// failures reject (the callers write them to the console).
import { createCase, deleteCase, loadCases, renameCase, setCasePrivate } from "../data/repositories/cases";
import { DEFAULT_CASE_ID, type Case } from "../data/records";
import { saveSetting } from "../data/settings";
import { useStore } from "../data/store";
import { readSyncState } from "../data/repositories/syncState";
import { ownerAccountId } from "../services/addresses";

export const NEW_CASE_NAME = "New case";


export async function reloadCases(): Promise<void> {
  useStore.getState().setCases(await loadCases());
}

/**
 * Renames the case to the trimmed text; a blank text keeps the name (the cases are only reloaded).
 * Says so unless `announce` is off.
 */
export async function renameCaseTo(id: string, text: string, { announce = true } = {}): Promise<void> {
  const name = text.trim();
  if (name === "") {
    await reloadCases();
    return;
  }
  await renameCase(id, name);
  await reloadCases();
  if (announce) useStore.getState().showToast("Case renamed");
}

/** Makes a case named "New case", selects it and answers it (the caller starts renaming it). */
export async function addCase(): Promise<Case> {
  const created = await createCase(NEW_CASE_NAME);
  await reloadCases();
  useStore.getState().setSelection({ kind: "case", id: created.id });
  return created;
}

/** Makes the case the one that feeds the brief: in the store, then stored, then said. */
export async function makeCaseActive(id: string): Promise<void> {
  useStore.getState().setSettings({ activeCaseId: id });
  await saveSetting("activeCaseId", id);
  useStore.getState().showToast("Now feeding your brief");
}

/** Flips whether the AI may see the case, then lets the caller reload its cases, then says so. */
export async function toggleCasePrivate(record: Case, done: () => Promise<void> | void): Promise<void> {
  const keepPrivate = !record.keepPrivate;
  await setCasePrivate(record.id, keepPrivate);
  await done();
  useStore.getState().showToast(keepPrivate ? "Hidden from the AI" : "The AI can see it again");
}

/**
 * Deletes the case without asking: its tasks move to the default case (private when the case was),
 * in the database and in the store; the default case becomes active and selected where the
 * deleted one was; the cases are reloaded and "Case deleted" is said last.
 */
export async function deleteCaseAndMoveTasks(record: Case): Promise<void> {
  await deleteCase(record.id);
  const store = useStore.getState();
  store.setTasks(
    store.tasks.map((t) =>
      t.caseId === record.id ? { ...t, caseId: DEFAULT_CASE_ID, keepPrivate: record.keepPrivate ? true : t.keepPrivate } : t,
    ),
  );
  if (useStore.getState().settings.activeCaseId === record.id) {
    // The case is gone whatever happens here; a failed save of the new active case must not stop
    // the selection and the list from following.
    await makeCaseActive(DEFAULT_CASE_ID).catch((error) => console.error("cases: could not make the default case active", error));
  }
  const selection = useStore.getState().selection;
  if (selection.kind === "case" && selection.id === record.id) useStore.getState().setSelection({ kind: "case", id: DEFAULT_CASE_ID });
  await reloadCases();
  useStore.getState().showToast("Case deleted");
}

/** Whether the signed-in account is this build's owner (the Stats page shows only then). */
export async function isOwnerAccount(): Promise<boolean> {
  const owner = ownerAccountId();
  if (owner === "") return false;
  const state = await readSyncState();
  return state?.userId === owner;
}
