// What a captured text asks for besides its tasks: to go straight to the brief, or (addressed to
// the assistant by name) to be filed into a new case. Pure and linear in the text's length: a
// dump may be 20,000 characters.

const WORD_OR_STOP = /[\p{L}\p{N}_]+|[.?!]/gu;
const BRIEF_VERBS = new Set(["add", "put", "send", "move", "pull", "throw", "chuck", "save", "stick"]);

/**
 * True when one of the verbs above is followed later by the whole word "brief", or "pull" by
 * "task" or "tasks", with no ".", "?" or "!" between (case-insensitive).
 */
export function wantsBrief(text: string): boolean {
  let verb = false;
  let pull = false;
  for (const [token] of text.matchAll(WORD_OR_STOP)) {
    if (token === "." || token === "?" || token === "!") {
      verb = pull = false;
      continue;
    }
    const word = token.toLowerCase();
    if (word === "brief" && verb) return true;
    if ((word === "task" || word === "tasks") && pull) return true;
    if (BRIEF_VERBS.has(word)) verb = true;
    if (word === "pull") pull = true;
  }
  return false;
}

const NOT_WORD_BEFORE = "(?<![\\p{L}\\p{N}_])";
const NOT_WORD_AFTER = "(?![\\p{L}\\p{N}_])";
const ASSISTANT_NAME = new RegExp(`${NOT_WORD_BEFORE}yoxel${NOT_WORD_AFTER}`, "iu");
const NEW_CASE_PHRASE = new RegExp(
  `${NOT_WORD_BEFORE}(?:new case|make case|make a case|create case|create a case|case called|case named|new list|make list|make a list)${NOT_WORD_AFTER}`,
  "iu",
);
/** Where a name may begin: the whole word "case", one space, optionally "called "/"named " and a straight quote. */
const NAME_START = new RegExp(`${NOT_WORD_BEFORE}case (?:called |named )?["']?(?=[\\p{L}\\p{N}])`, "giu");
const NAME_RUN = /[\p{L}\p{M}\p{N} ]*/uy;
/** What must follow a name: an optional straight quote, optional white space, then the end or one of . ? ! , ; */
const NAME_END = /["']?\s*(?:$|[.?!,;])/y;

/**
 * The name of the case a capture asks the assistant to make, or null: the text must name "yoxel"
 * and say "new case", "make a list" or the like; the name follows the first "case " (optionally
 * "called"/"named", optionally quoted) and runs to the end or to punctuation.
 */
export function newCaseNameIn(text: string): string | null {
  if (!ASSISTANT_NAME.test(text) || !NEW_CASE_PHRASE.test(text)) return null;
  // Several starts can share one run of name characters: find the run's end once.
  let runEnd = -1;
  let runEndsWell = false;
  for (const match of text.matchAll(NAME_START)) {
    const start = match.index + match[0].length;
    if (start >= runEnd) {
      NAME_RUN.lastIndex = start;
      NAME_RUN.exec(text);
      runEnd = NAME_RUN.lastIndex;
      NAME_END.lastIndex = runEnd;
      runEndsWell = NAME_END.test(text);
    }
    if (runEndsWell) {
      const name = text.slice(start, runEnd).trim();
      return name === "" ? null : name;
    }
  }
  return null;
}
