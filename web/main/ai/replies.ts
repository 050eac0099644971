// How AI replies are read: the checks that decide whether a reply is usable (run inside the AI
// client, so an unusable reply moves on to the next model) and the parsers that turn a reply into
// records. Pure functions.
import { LIMITS } from "../data/limits";
import { DEFAULT_CASE_ID, TASK_CATEGORIES, type Task, type TaskCategory } from "../data/records";
import { validateTask, ValidationError } from "../data/validation";
import { isIsoDateText } from "../data/dueTime";
import { makeTask } from "../tasks/makeTask";
import { AiTransientError } from "./errors";

function parseJson(text: string): { ok: true; value: unknown } | { ok: false } {
  try {
    return { ok: true, value: JSON.parse(text) };
  } catch {
    return { ok: false };
  }
}

const field = (value: unknown, key: string): unknown =>
  typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>)[key] : undefined;

const nonEmptyArray = (value: unknown): boolean => Array.isArray(value) && value.length > 0;

/**
 * The inside of the first fenced block (three backticks, optionally "json" in any case, three
 * backticks), trimmed; the whole text trimmed when there is none.
 */
export function stripCodeFence(text: string): string {
  const fenced = /```(?:json)?([\s\S]*?)```/i.exec(text);
  return (fenced ? fenced[1] : text).trim();
}

export function validateStructuringReply(text: string): void {
  const parsed = parseJson(text);
  if (!parsed.ok) throw new AiTransientError("OpenRouter returned unparseable JSON");
  if (!nonEmptyArray(field(parsed.value, "tasks"))) throw new AiTransientError("OpenRouter returned JSON without a non-empty tasks[]");
}

export function validateScoringReply(text: string): void {
  const parsed = parseJson(text);
  if (!parsed.ok) throw new AiTransientError("AI returned unparseable JSON for scoring");
  if (!nonEmptyArray(field(parsed.value, "scores"))) throw new AiTransientError("AI returned JSON without a non-empty scores[]");
}

export function validateRewriteReply(text: string): void {
  if (text.trim() === "") throw new AiTransientError("The AI returned an empty rewrite");
}

/** A score: a number rounded (halves up) and clamped to 0..100. */
const score = (n: number): number => Math.min(100, Math.max(0, Math.floor(n + 0.5)));

/** A truthy value in the JavaScript sense (the AI's loose JSON is read that way). */
const truthy = (value: unknown): boolean => Boolean(value);

/**
 * The tasks of a structuring reply, all new, made at one instant, in the default case and not
 * marked as suggestions (the callers set case and `aiNew`). Refuses the whole reply when it is
 * over 262,144 characters or holds over 50 entries, and when no entry has a usable title.
 */
export function parseStructuredTasks(reply: string, newId: () => string, now: Date = new Date()): Task[] {
  if (reply.length > LIMITS.aiAnswer) throw new ValidationError("model response is too large");
  const parsed = parseJson(reply);
  const entries = parsed.ok ? field(parsed.value, "tasks") : undefined;
  if (!Array.isArray(entries)) throw new Error("AI response missing tasks[]");
  if (entries.length > LIMITS.tasksPerAiAnswer) throw new ValidationError("AI response has too many tasks");
  const createdAt = now.toISOString();
  const tasks: Task[] = [];
  for (const entry of entries) {
    const rawTitle = field(entry, "title");
    const title = rawTitle === undefined || rawTitle === null ? "" : String(rawTitle);
    if (title.trim() === "") continue;
    const notes = field(entry, "notes");
    const category = field(entry, "category");
    const urgency = field(entry, "urgency");
    const importance = field(entry, "importance");
    const dueAt = field(entry, "dueAt");
    const task: Task = {
      ...makeTask(title.trim(), DEFAULT_CASE_ID, createdAt, newId()),
      category: TASK_CATEGORIES.includes(category as TaskCategory) ? (category as TaskCategory) : "other",
      urgency: typeof urgency === "number" ? score(urgency) : 50,
      importance: typeof importance === "number" ? score(importance) : 50,
      calendarBound: truthy(field(entry, "calendarBound")),
      source: "braindump",
    };
    if (truthy(notes)) task.notes = String(notes);
    if (typeof dueAt === "string" && isIsoDateText(dueAt)) task.dueAt = dueAt;
    tasks.push(validateTask(task));
  }
  if (tasks.length === 0) throw new ValidationError("AI response has no usable task titles");
  return tasks;
}

export interface TaskScore {
  id: string;
  urgency: number;
  importance: number;
}

/** A score value: a number, or anything that converts to a finite one (numeric text, null, booleans). */
function scoreValue(value: unknown): number | null {
  if (value === undefined) return null;
  const n = typeof value === "number" ? value : Number(value);
  return Number.isFinite(n) ? score(n) : null;
}

/**
 * The usable scores of a scoring reply for the ids asked for: the first usable entry per id, in
 * reply order. Never fails: a bad reply scores nothing.
 */
export function parseScores(reply: string, ids: readonly string[]): TaskScore[] {
  const parsed = parseJson(reply);
  const entries = parsed.ok ? field(parsed.value, "scores") : undefined;
  if (!Array.isArray(entries)) return [];
  const asked = new Set(ids);
  const taken = new Set<string>();
  const scores: TaskScore[] = [];
  for (const entry of entries) {
    const id = field(entry, "id");
    if (typeof id !== "string" || !asked.has(id) || taken.has(id)) continue;
    const urgency = scoreValue(field(entry, "urgency"));
    const importance = scoreValue(field(entry, "importance"));
    if (urgency === null || importance === null) continue;
    taken.add(id);
    scores.push({ id, urgency, importance });
  }
  return scores;
}
