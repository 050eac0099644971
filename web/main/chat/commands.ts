// How the chat reads a line before anything else: as a command (new case or section, flag,
// complete or delete a task, help), as a question for the assistant, or with a hint that it asks
// for more than the chat can do. Pure. A pasted line may be of any length: every pattern here is
// either anchored with no two quantifiers competing for the same characters, or bounded.
import type { Task } from "../data/records";

export type ChatCommand =
  | { kind: "newCase"; name: string }
  | { kind: "newSection"; name: string }
  | { kind: "help" }
  | { kind: "flag"; flag: number; taskId: string; title: string }
  | { kind: "done"; taskId: string; title: string }
  | { kind: "delete"; taskId: string; title: string };

export type CommandTask = Pick<Task, "id" | "title" | "status" | "kind">;

export const CHAT_HELP_TEXT =
  "I file whatever you dump into tasks and sort them in the background. I also take: 'new case X' · 'new section X' · 'mark X urgent / !!' · 'unflag X' · 'done with X' · 'delete X'. Everything else becomes tasks.";

const QUOTE_PAIRS: ReadonlyArray<readonly [string, string]> = [
  ['"', '"'],
  ["'", "'"],
  ["“", "”"],
  ["‘", "’"],
];

/** The text without one surrounding pair of matching quotes, trimmed. */
export function stripQuotes(text: string): string {
  for (const [open, close] of QUOTE_PAIRS) {
    if (text.length >= 2 && text.startsWith(open) && text.endsWith(close)) return text.slice(1, -1).trim();
  }
  return text.trim();
}

const isSpace = (c: string | undefined): boolean => c !== undefined && /\s/.test(c);

/** Index of the first character after the white space from `at`. */
function skipSpace(text: string, at: number): number {
  while (at < text.length && isSpace(text[at])) at++;
  return at;
}

/** Whether `text` up to `end` ends with `word` (any case). */
const endsWithWord = (text: string, word: string, end = text.length): boolean =>
  end >= word.length && text.slice(end - word.length, end).toLowerCase() === word;

/** Index where the white space that ends right before `end` begins (`end` when there is none). */
function backOverSpace(text: string, end: number, floor: number): number {
  while (end > floor && isSpace(text[end - 1])) end--;
  return end;
}

/**
 * "new case X", "create a new section: X" and the like: the name (quotes stripped) after the verb,
 * "case"/"section", optional white space and an optional ":", "—" or "-". A word running on from
 * "case" ("caseload") is not the command.
 */
function namedCommand(line: string, noun: "case" | "section"): string | null {
  const head = new RegExp(`^(?:new|create|make|add)\\s+(?:a\\s+)?(?:new\\s+)?${noun}(?![\\p{L}\\p{N}_])`, "iu").exec(line);
  if (!head) return null;
  let at = skipSpace(line, head[0].length);
  if (":—-".includes(line[at] ?? "\0") && at + 1 < line.length) at = skipSpace(line, at + 1);
  const rest = line.slice(at);
  return rest === "" ? null : stripQuotes(rest);
}

const HELP_LINES = new Set(["help", "?", "what can you do", "what can you do?"]);

/** Leading verbs of the task commands whose phrase runs to the end of the line. */
const UNFLAG = /^(?:unflag|unmark)\s+/i;
const DONE = /^(?:done\s+with|complete|finished|finish|tick)\s+/i;
const DELETE = /^(?:delete|remove)\s+/i;
const MARK = /^(?:mark|flag)\s+/i;

/** The phrase of "mark <phrase> [as] urgent", or null. */
function markUrgentPhrase(line: string, from: number): string | null {
  if (!endsWithWord(line, "urgent")) return null;
  const beforeWord = line.length - "urgent".length;
  const gapStart = backOverSpace(line, beforeWord, from);
  if (gapStart === beforeWord || gapStart <= from) return null;
  // The shortest phrase leaves "as" (after white space) to the suffix when it can.
  if (gapStart - from > 2 && endsWithWord(line, "as", gapStart)) {
    const beforeAs = gapStart - 2;
    const phraseEnd = backOverSpace(line, beforeAs, from);
    if (phraseEnd < beforeAs && phraseEnd > from) return line.slice(from, phraseEnd);
    // else "as" is the phrase's own end (or the whole phrase)
  }
  return line.slice(from, gapStart);
}

/** The phrase and the number of "!" of "mark <phrase> !!", or null. */
function markBangs(line: string, from: number): { phrase: string; flag: number } | null {
  let bangs = line.length;
  while (bangs > from && line[bangs - 1] === "!") bangs--;
  const flag = line.length - bangs;
  if (flag < 1 || flag > 3) return null;
  const gapStart = backOverSpace(line, bangs, from);
  if (gapStart === bangs || gapStart <= from) return null;
  return { phrase: line.slice(from, gapStart), flag };
}

/** The phrase of "<phrase> is done", or null. */
function isDonePhrase(line: string): string | null {
  if (!endsWithWord(line, "done")) return null;
  const beforeDone = line.length - "done".length;
  const gap1 = backOverSpace(line, beforeDone, 0);
  if (gap1 === beforeDone || !endsWithWord(line, "is", gap1)) return null;
  const beforeIs = gap1 - 2;
  const gap2 = backOverSpace(line, beforeIs, 0);
  if (gap2 === beforeIs || gap2 === 0) return null;
  return line.slice(0, gap2);
}

const FILLER_WORDS = /\b(?:the|a|an|one|task|that)\b/gi;

/** The one open task whose title contains the phrase (filler words left out), or null. */
export function matchSingleTask<T extends CommandTask>(phrase: string, tasks: readonly T[]): T | null {
  const needle = phrase.replace(FILLER_WORDS, " ").split(/\s+/).filter(Boolean).join(" ").toLowerCase();
  if (needle === "") return null;
  let found: T | null = null;
  for (const task of tasks) {
    if (task.status !== "open" || task.kind !== "task" || !task.title.toLowerCase().includes(needle)) continue;
    if (found) return null;
    found = task;
  }
  return found;
}

/** The command `line` (trimmed) gives with the case's tasks, or null. */
export function parseChatCommand(line: string, tasks: readonly CommandTask[]): ChatCommand | null {
  if (line.trim() === "") return null;
  const caseName = namedCommand(line, "case");
  if (caseName !== null) return { kind: "newCase", name: caseName };
  const sectionName = namedCommand(line, "section");
  if (sectionName !== null) return { kind: "newSection", name: sectionName };
  if (HELP_LINES.has(line.toLowerCase())) return { kind: "help" };
  if (line.includes("\n") || line.includes("\r") || line.includes(",")) return null;

  // The first pattern that fits decides; its phrase must name exactly one task.
  let phrase: string | null = null;
  let made: ((task: CommandTask) => ChatCommand) | null = null;
  const mark = MARK.exec(line);
  const urgent = mark ? markUrgentPhrase(line, mark[0].length) : null;
  const bangs = mark && urgent === null ? markBangs(line, mark[0].length) : null;
  const verb = (pattern: RegExp) => pattern.exec(line)?.[0].length ?? null;
  if (urgent !== null) {
    phrase = urgent;
    made = (t) => ({ kind: "flag", flag: 3, taskId: t.id, title: t.title });
  } else if (bangs !== null) {
    phrase = bangs.phrase;
    made = (t) => ({ kind: "flag", flag: bangs.flag, taskId: t.id, title: t.title });
  } else if (verb(UNFLAG) !== null) {
    phrase = line.slice(verb(UNFLAG)!);
    made = (t) => ({ kind: "flag", flag: 0, taskId: t.id, title: t.title });
  } else if (verb(DONE) !== null) {
    phrase = line.slice(verb(DONE)!);
    made = (t) => ({ kind: "done", taskId: t.id, title: t.title });
  } else if ((phrase = isDonePhrase(line)) !== null) {
    made = (t) => ({ kind: "done", taskId: t.id, title: t.title });
  } else if (verb(DELETE) !== null) {
    phrase = line.slice(verb(DELETE)!);
    made = (t) => ({ kind: "delete", taskId: t.id, title: t.title });
  }
  if (phrase === null || made === null) return null;
  const task = matchSingleTask(phrase, tasks);
  return task ? made(task) : null;
}

const QUESTION_OPENINGS = [
  "what", "why", "how", "when", "where", "which", "who", "whose", "can you", "could you", "do i", "should i",
  "is there", "are there", "is it", "am i", "does", "did", "will", "would", "tell me", "explain", "show me",
  "remind me what", "help",
];

/** Whether the line asks the assistant something: a final "?", or one of the question openings. */
export function isQuestion(line: string): boolean {
  const text = line.trim();
  if (text === "") return false;
  if (text.endsWith("?")) return true;
  const lower = text.toLowerCase();
  return QUESTION_OPENINGS.some((opening) => lower === opening || lower.startsWith(opening + " "));
}

const OVER_ASK_HINT =
  " (I can't do all of that yet — I file tasks and take simple commands; type 'help' to see them.)";
const ASKS_TO_MAKE = /(?:create|make|add)\s+(?:a\s+)?(?:new\s+)?(?:case|section|folder|subtask)/i;
const NAME_THEN_PLEASE = /\byoxel\b[\s\S]{0,30}?\b(?:pls|please|can you|could you)\b/i;
const PLEASE_THEN_NAME = /\b(?:pls|please|can you|could you)\b[\s\S]{0,30}?\byoxel\b/i;

/** The hint added to the answer of a line that asks for more than the chat does, or null. */
export function overAskHint(line: string): string | null {
  return ASKS_TO_MAKE.test(line) || NAME_THEN_PLEASE.test(line) || PLEASE_THEN_NAME.test(line) ? OVER_ASK_HINT : null;
}

/** The assistant's confirmation of a command it carried out. */
export function commandReplyText(command: ChatCommand): string {
  switch (command.kind) {
    case "flag":
      return command.flag === 0 ? `Cleared the mark on "${command.title}"` : `Marked "${command.title}" ${"!".repeat(command.flag)}`;
    case "done":
      return `Completed "${command.title}" — nice.`;
    case "delete":
      return `Deleted "${command.title}"`;
    case "newCase":
      return `Created case "${command.name}"`;
    case "newSection":
      return `Added section "${command.name}"`;
    case "help":
      return CHAT_HELP_TEXT;
  }
}
