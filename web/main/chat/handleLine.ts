// What the chat does with one sent line, in this order: a command is carried out; a question goes
// to the assistant; with the AI on, a text of several lines is filed as a brain-dump; anything
// else becomes one task added as written and, with the AI on, is sorted in the background.
import { fileCapture } from "../capture/fileCapture";
import { AUTOFILL_NOTES } from "../capture/sortReplies";
import { LIMITS } from "../data/limits";
import type { Task } from "../data/records";
import { createCase } from "../data/repositories/cases";
import { saveTask } from "../data/repositories/tasks";
import { useStore } from "../data/store";
import { makeTask } from "../tasks/makeTask";
import { add, complete, remove, setFlag } from "../tasks/operations/table";
import { run } from "../tasks/operations/run";
import type { Telemetry } from "../telemetry/telemetry";
import { ChatAuthError, ChatQuotaError, type Assistant } from "./assistant";
import { commandReplyText, isQuestion, overAskHint, parseChatCommand, type ChatCommand } from "./commands";
import { postChatMessage, taskCount } from "../data/postMessage";
import type { PageServices } from "../services/pageServices";
import { cutText } from "../../shared/cutText";

/** What handling a line needs of the dock that sent it. */
export interface ChatDockContext {
  caseId: string;
  /** The dock's AI toggle. */
  aiOn: boolean;
  /** A brain-dump or a question is being answered (sending is blocked meanwhile). */
  setThinking(thinking: boolean): void;
  /** Waits (15 s) for the background sort of a task added as written. */
  waitForSort(taskId: string): void;
}

export const SEND_FAILED_TEXT = "I could not save that. Your message is back in the box — press Enter to try again.";

/**
 * A manual task holding the whole text. When the title has to be cut, the notes keep the whole
 * text (as far as notes go), so nothing the user typed is lost.
 */
function wholeTextTask(text: string, caseId: string): Task {
  const task = makeTask(text, caseId);
  if (text.trim().length > LIMITS.taskTitle) task.notes = text;
  return task;
}

/** Adds a manual task: into the store, saved (taken out again when the save fails, which is raised). */
async function addManualTask(task: Task, telemetry: Telemetry): Promise<void> {
  try {
    await run(add, { task }, "chat", telemetry);
  } catch (error) {
    useStore.getState().removeTask(task.id);
    throw error;
  }
}

async function runCommand(command: ChatCommand, caseId: string, telemetry: Telemetry): Promise<void> {
  const store = useStore.getState();
  if (command.kind === "help") {
    await postChatMessage(caseId, "yoxel", commandReplyText(command));
    return;
  }
  if (command.kind === "newCase") {
    const made = await createCase(command.name);
    useStore.getState().setCases([...useStore.getState().cases, made]);
    await postChatMessage(caseId, "yoxel", commandReplyText({ ...command, name: made.name }));
    return;
  }
  if (command.kind === "newSection") {
    const orders = store.tasks.filter((t) => t.caseId === caseId && t.status === "open" && !t.parentId).map((t) => t.sortOrder ?? 0);
    const heading: Task = { ...makeTask(command.name, caseId), kind: "heading", sortOrder: Math.max(0, ...orders) + 10 };
    store.upsertTask(heading);
    await saveTask(heading);
    await postChatMessage(caseId, "yoxel", commandReplyText(command), [heading.id]);
    return;
  }
  if (!store.tasks.some((t) => t.id === command.taskId)) return;
  const id = command.taskId;
  if (command.kind === "flag") await run(setFlag, { id, flag: command.flag }, "chat", telemetry);
  else if (command.kind === "done") await run(complete, { id }, "chat", telemetry);
  else await run(remove, { id }, "chat", telemetry);
  await postChatMessage(caseId, "yoxel", commandReplyText(command), [command.taskId]);
}

async function fileBrainDump(text: string, caseId: string, { ai, telemetry }: Pick<ChatServices, "ai" | "telemetry">): Promise<void> {
  let result;
  try {
    result = await fileCapture(text, caseId, ai, telemetry);
  } catch (error) {
    console.error("chat: the brain-dump could not be sorted", error);
    const kept = wholeTextTask(text, caseId);
    await addManualTask(kept, telemetry);
    const firstLine = kept.title.split("\n")[0].trim();
    const shortTitle = firstLine.length > 55 ? `${cutText(firstLine, 55)}…` : firstLine;
    await postChatMessage(caseId, "yoxel", `I could not sort that just now, so I kept it whole. It is on your list as “${shortTitle}”.`, [kept.id]);
    return;
  }
  const tasks = taskCount(result.count);
  const body =
    result.newCaseName !== null
      ? `Sorted that into ${tasks}, in a new case called “${result.newCaseName}”.`
      : result.toBrief
        ? `Sorted that into ${tasks} — they are in your brief.`
        : `Sorted that into ${tasks}. They are waiting in Recently Added until you keep them.`;
  await postChatMessage(caseId, "yoxel", body, result.taskIds);
}

async function ask(question: string, caseId: string, assistant: Assistant): Promise<void> {
  const { cases, tasks, chatMessages } = useStore.getState();
  const shown = cases.find((c) => c.id === caseId);
  const caseName = !shown ? "your list" : shown.keepPrivate ? "" : shown.name;
  let answer: string;
  try {
    answer = await assistant.ask({
      caseName,
      tasks: tasks.filter((t) => t.caseId === caseId),
      cases,
      history: chatMessages.filter((m) => m.caseId === caseId),
      message: question,
    });
  } catch (error) {
    answer =
      error instanceof ChatQuotaError
        ? 'That is this week’s messages used up. Commands still work — try "done <task>" or "flag <task> !!".'
        : error instanceof ChatAuthError
          ? "Sign in from Settings and I can answer questions. Adding tasks works either way."
          : "I could not reach my brain just then. Your message is safe — ask again in a moment.";
  }
  await postChatMessage(caseId, "yoxel", answer);
}

/** The page's services a line may need. */
export type ChatServices = Pick<PageServices, "ai" | "assistant" | "structuring" | "sortReplies" | "telemetry">;

/** Handles one trimmed, non-empty line sent from a dock. Raises when a task or case could not be saved. */
export async function handleChatLine(text: string, dock: ChatDockContext, services: ChatServices): Promise<void> {
  const { caseId } = dock;
  await postChatMessage(caseId, "user", text);

  const caseTasks = useStore.getState().tasks.filter((t) => t.caseId === caseId);
  const command = parseChatCommand(text, caseTasks);
  if (command) {
    await runCommand(command, caseId, services.telemetry);
    return;
  }
  const question = isQuestion(text);
  if (question || (dock.aiOn && text.includes("\n"))) {
    dock.setThinking(true);
    try {
      await (question ? ask(text, caseId, services.assistant) : fileBrainDump(text, caseId, services));
    } finally {
      dock.setThinking(false);
    }
    return;
  }

  const task = wholeTextTask(text, caseId);
  await addManualTask(task, services.telemetry);
  if (!dock.aiOn) {
    await postChatMessage(caseId, "yoxel", AUTOFILL_NOTES.aiOff, [task.id]);
    return;
  }
  services.sortReplies.remember(task.id, caseId, overAskHint(text));
  if (!services.structuring.enqueue(task.id)) {
    services.sortReplies.forget(task.id);
    await postChatMessage(caseId, "yoxel", AUTOFILL_NOTES.failed, [task.id]);
    return;
  }
  dock.waitForSort(task.id);
}
