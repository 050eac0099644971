// What the task list's buttons, keys and capture field do. Each changes the store first, saves,
// and says so with a toast once the save went through (a failing save rejects to the caller and
// on to the crash log, with no toast).
import type { Task } from "../data/records";
import { LIMITS } from "../data/limits";
import { renameCase } from "../data/repositories/cases";
import { useStore } from "../data/store";
import { cleanText } from "../data/validation";
import { addTaskToSection, applyOrder, openCaseItems } from "../tasks/caseOps";
import { renumber } from "../tasks/ordering";
import { makeTask } from "../tasks/makeTask";
import { addTask } from "../tasks/taskOps";
import { add, addStep, keepAll } from "../tasks/operations/table";
import { run } from "../tasks/operations/run";
import type { Telemetry } from "../telemetry/telemetry";
import { setMark } from "../taskrow/taskActions";
import { newSectionOrder } from "./listLogic";

const toast = (text: string) => useStore.getState().showToast(text);

/**
 * "New task" first in the case, the whole list renumbered after it. The new task and the new
 * numbers reach the store together and `shown` gets the task at once (its title editor opens);
 * the saves follow, however many rows they are. Answers it once saved.
 */
export async function addTaskAtTop(caseId: string, telemetry: Telemetry, shown?: (task: Task) => void): Promise<Task> {
  const numbers = renumber([{ id: "" }, ...openCaseItems(caseId)]);
  const task: Task = { ...makeTask("New task", caseId), sortOrder: numbers[0].sortOrder };
  const saves = Promise.all([addTask(task), applyOrder(numbers.slice(1))]);
  shown?.(task);
  await saves;
  await telemetry.track("task_created", { source: "manual", count: 1 });
  toast("Task added");
  return task;
}

/** "New task" at the end of a section (null: the loose tasks). Answers it, or null when the section is gone. */
export async function addTaskAtSectionEnd(caseId: string, headingId: string | null, telemetry: Telemetry): Promise<Task | null> {
  const task = await addTaskToSection(caseId, headingId, telemetry);
  if (task) toast("Task added");
  return task;
}

/** A "New section" heading after everything else. Answers it (its title editor opens). */
export async function addSection(caseId: string): Promise<Task> {
  const heading: Task = { ...makeTask("New section", caseId), kind: "heading", sortOrder: newSectionOrder(openCaseItems(caseId)) };
  await addTask(heading);
  toast("Section added");
  return heading;
}

/** A "New subtask" last under a top-level task (nothing for a heading or a subtask). */
export async function addSubtask(parent: Task, telemetry: Telemetry): Promise<void> {
  if (parent.kind === "heading" || parent.parentId) return;
  await run(addStep, { parent, title: "New subtask" }, "list", telemetry);
}

/** A task from the capture field's text (nothing for blank text); unnumbered, so it stands first. */
export async function captureTask(caseId: string, typed: string, telemetry: Telemetry): Promise<Task | null> {
  const title = typed.trim();
  if (title === "") return null;
  return run(add, { task: makeTask(title, caseId) }, "list", telemetry);
}

/** Keeps every pending AI suggestion of the case. */
export async function keepAllPending(caseId: string, telemetry: Telemetry): Promise<void> {
  const pending = useStore.getState().tasks.filter((t) => t.caseId === caseId && t.status === "open" && t.aiNew);
  if (pending.length === 0) return;
  await run(keepAll, { ids: pending.map((t) => t.id) }, "list", telemetry);
}

/** The next mark: one more, from three back to none. */
export function cycleMark(task: Task, telemetry: Telemetry): Promise<void> {
  return setMark(task.id, (task.flag + 1) % 4, telemetry);
}

/**
 * Renames the case to the typed text, cut to the name's limit, in the database and then in the
 * store's case list. Answers whether it did (not for blank or unchanged text, or an unknown case).
 */
export async function renameCaseQuietly(caseId: string, typed: string): Promise<boolean> {
  const name = cleanText(typed, LIMITS.caseName);
  const current = useStore.getState().cases.find((c) => c.id === caseId);
  if (!current || name === "" || name === current.name) return false;
  await renameCase(caseId, name);
  const { cases, setCases } = useStore.getState();
  setCases(cases.map((c) => (c.id === caseId ? { ...c, name } : c)));
  return true;
}

/** Renames the case from the list's header (nothing for blank or unchanged text). */
export async function renameCaseInList(caseId: string, typed: string): Promise<void> {
  if (await renameCaseQuietly(caseId, typed)) toast("Case renamed");
}
