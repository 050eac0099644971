// Filing: a whole captured text goes to the AI in one request and the tasks of the reply are saved
// at once, as suggestions waiting in Recently Added unless the text asked for the brief. Addressed
// to the assistant by name, the text may ask for a new case to hold them.
import { newId } from "../data/outbox";
import type { Case } from "../data/records";
import { createCase } from "../data/repositories/cases";
import { saveTasksTogether } from "../data/repositories/tasks";
import { useStore } from "../data/store";
import type { AiClient } from "../ai/client";
import { parseStructuredTasks } from "../ai/replies";
import type { Telemetry } from "../telemetry/telemetry";
import { newCaseNameIn, wantsBrief } from "./captureText";

export interface CaptureResult {
  /** Ids of the new tasks, in reply order. */
  taskIds: string[];
  toBrief: boolean;
  newCaseId: string | null;
  newCaseName: string | null;
  count: number;
}

/**
 * Files `text` into case `caseId` (or the new case it asks for, created first and kept even when
 * the AI fails), asking `ai` and recording through `telemetry`. Raises the AI client's errors and the parser's; nothing of the reply
 * is saved then.
 */
export async function fileCapture(text: string, caseId: string, ai: AiClient, telemetry: Telemetry): Promise<CaptureResult> {
  const trimmed = text.trim();
  if (trimmed === "") return { taskIds: [], toBrief: false, newCaseId: null, newCaseName: null, count: 0 };
  const toBrief = wantsBrief(trimmed);
  const caseName = newCaseNameIn(trimmed);
  let newCase: Case | null = null;
  if (caseName !== null) {
    newCase = await createCase(caseName);
    const { cases, setCases } = useStore.getState();
    setCases([...cases, newCase]);
  }
  const target = newCase?.id ?? caseId;

  performance.mark("vl:filing-request");
  let parsed;
  try {
    const reply = await ai.structureDump(trimmed, useStore.getState().settings.aiModel);
    await telemetry.track("ai_parse_used");
    parsed = parseStructuredTasks(reply, newId);
  } catch (error) {
    await telemetry.track("ai_error");
    throw error;
  }
  const tasks = parsed.map((task) => ({ ...task, caseId: target, aiNew: !toBrief }));
  await saveTasksTogether(tasks);
  await telemetry.track("task_created", { source: "ai", count: tasks.length });
  const store = useStore.getState();
  store.setTasks([...store.tasks, ...tasks]);
  performance.measure("vl:filing-stored", "vl:filing-request");
  return {
    taskIds: tasks.map((t) => t.id),
    toBrief,
    newCaseId: newCase?.id ?? null,
    newCaseName: newCase?.name ?? null,
    count: tasks.length,
  };
}
