// Background sorting: an existing task (a chat line added as written, a task the user asked the AI
// to fill in, a failed sort retried) waits in one serial queue; when its turn comes the AI
// structures its text, and the task is replaced by the structured tasks. The user's text is never
// lost: on any failure, or when the task was changed meanwhile, it stays as written.
import type { AiClient } from "../ai/client";
import { AiAuthError, AiQuotaError } from "../ai/errors";
import { isPrivateTask } from "../ai/privacy";
import { checkDumpSize } from "../ai/prompts";
import { parseStructuredTasks } from "../ai/replies";
import { LIMITS } from "../data/limits";
import { newId } from "../data/outbox";
import type { Structuring, Task } from "../data/records";
import { saveTasksTogether, softDeleteTask } from "../data/repositories/tasks";
import { useStore } from "../data/store";
import { ValidationError } from "../data/validation";
import { updateTask } from "../tasks/taskOps";
import type { Telemetry } from "../telemetry/telemetry";
import { createJobQueue, type JobQueue } from "./jobQueue";
import type { SortReplies } from "./sortReplies";

/** The step's result when the account's allowance is spent: the task keeps showing "running". */
const ALLOWANCE_SPENT = Symbol("allowance spent");
type StepResult = Task[] | typeof ALLOWANCE_SPENT;

interface Snapshot {
  dump: string;
  status: Task["status"];
}

/** The text a task gives the AI: its title, and its notes on a line of their own. */
export const dumpTextOf = (task: Pick<Task, "title" | "notes">): string => (task.notes ? `${task.title}\n${task.notes}` : task.title);

const findTask = (id: string): Task | undefined => useStore.getState().tasks.find((t) => t.id === id);

async function setStructuring(id: string, structuring: Structuring): Promise<void> {
  await updateTask(id, { structuring });
}

function createStructuringQueue(ai: AiClient, replies: SortReplies, telemetry: Telemetry): JobQueue {
  const snapshots = new Map<string, Snapshot>();

  return createJobQueue<StepResult>(
    {
      start(id) {
        setStructuring(id, "running").catch((error) => console.error("ai: could not mark a task as being sorted", error));
      },

      async step(id) {
        const task = findTask(id);
        if (!task) throw new Error("source task gone");
        const dump = dumpTextOf(task);
        snapshots.set(id, { dump, status: task.status });
        const { setAiNote, showToast, settings } = useStore.getState();
        let reply: string;
        try {
          checkDumpSize(dump);
          reply = await ai.structureDump(dump, settings.aiModel);
          await telemetry.track("ai_parse_used");
        } catch (error) {
          if (error instanceof ValidationError) {
            setAiNote("This note is too long to structure. Shorten it and try again.");
            throw error;
          }
          await telemetry.track("ai_error");
          if (error instanceof AiQuotaError) {
            setAiNote(error.message);
            showToast("AI allowance used up — the task is saved as written.");
            return ALLOWANCE_SPENT;
          }
          if (error instanceof AiAuthError) {
            setAiNote(error.message);
            showToast("Could not reach the AI. The task is saved as written; sorting will have to wait.");
          }
          throw error;
        }
        let tasks: Task[];
        try {
          tasks = parseStructuredTasks(reply, newId); // never empty: no usable title raises
        } catch (error) {
          await telemetry.track("ai_error");
          throw error;
        }
        return tasks.map((t) => ({ ...t, caseId: task.caseId, aiNew: true }));
      },

      async success(id, result) {
        const snapshot = snapshots.get(id);
        snapshots.delete(id);
        if (result === ALLOWANCE_SPENT) {
          await setStructuring(id, "running");
          await replies.answer(id, { kind: "quota" });
          return;
        }
        const task = findTask(id);
        if (!task) return;
        if (!snapshot || dumpTextOf(task) !== snapshot.dump || task.status !== snapshot.status) {
          await setStructuring(id, "none");
          useStore.getState().showToast("You changed this task while Yoxel was sorting it, so it stays as you wrote it.");
          return;
        }
        await saveTasksTogether(result);
        await telemetry.track("task_created", { source: "ai", count: result.length });
        const store = useStore.getState();
        store.setTasks([...store.tasks.filter((t) => t.id !== id), ...result]);
        await softDeleteTask(id);
        await replies.answer(id, { kind: "sorted", tasks: result });
      },

      async failure(id, error) {
        snapshots.delete(id);
        await setStructuring(id, "failed");
        if (!(error instanceof AiQuotaError) && !(error instanceof AiAuthError)) {
          useStore.getState().showToast("Sorting failed — the task is saved as written. Try again later.");
        }
        await replies.answer(id, { kind: "failed", error });
      },
    },
    LIMITS.backgroundSortQueue,
  );
}

/** The page's queue of background sorts, among its services. */
export interface StructuringJobs {
  /**
   * Offers task `taskId` for background sorting. True when it is queued (or was already); false
   * when it is private (the AI is never asked; a note and a toast say so) or the queue is full.
   */
  enqueue(taskId: string): boolean;
  /** The task ids waiting or being sorted, the one under way first (the Settings page lists them). */
  pending(): readonly string[];
  /** Resolves when no sort is waiting or running (tests, benchmarks). */
  idle(): Promise<void>;
}

declare module "../services/pageServices" {
  interface PageServices {
    structuring: StructuringJobs;
  }
}

/** The queue of one page: sorts through `ai`, answering the chats that asked through `replies`. */
export function createStructuringJobs(ai: AiClient, replies: SortReplies, telemetry: Telemetry): StructuringJobs {
  const queue = createStructuringQueue(ai, replies, telemetry);
  return {
    enqueue(taskId) {
      const { tasks, cases, setAiNote, showToast } = useStore.getState();
      const task = tasks.find((t) => t.id === taskId);
      if (task) {
        const parent = task.parentId ? tasks.find((t) => t.id === task.parentId) : undefined;
        const taskCase = cases.find((c) => c.id === task.caseId);
        if (isPrivateTask(task, taskCase, parent)) {
          setAiNote("Kept private — the AI was not asked to sort this one.");
          showToast("Kept private. This task is saved as written.");
          return false;
        }
      }
      const offered = queue.offer(taskId);
      if (offered === "full") {
        setAiNote("AI structuring queue is full — try again shortly.");
        return false;
      }
      return true;
    },
    pending: () => queue.ids(),
    idle: () => queue.idle(),
  };
}
