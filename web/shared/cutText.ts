// Texts cut to a limit without breaking a character, and texts made fit to store. Limits count
// UTF-16 units (a text's length), but a cut at any unit can fall inside a surrogate pair, and a
// lone surrogate is not text: the bridge refuses the whole command that carries one, so the save
// or the pull it belongs to is lost. Both windows use these helpers.

const graphemes = new Intl.Segmenter(undefined, { granularity: "grapheme" });

// Where a grapheme surely begins, whatever came before: a letter, digit, punctuation, symbol or
// space that does not attach to what precedes it (a combining or spacing mark, an emoji modifier,
// a regional indicator of a flag, Hangul jamo, Thai and Lao "am"), after a character that does
// not attach to what follows it (a combining mark, a format character such as the zero-width
// joiner, or one of the letters written before their consonant). No grapheme rule looks back
// past such a place, so the text can be segmented from there on alone.
const BEGINS = /^[\p{L}\p{N}\p{P}\p{S}\p{Zs}]$/u;
const ATTACHES_BACK = /^[\p{Grapheme_Extend}\p{Emoji_Modifier}\p{Mc}\p{Script=Hangul}\u{1F1E6}-\u{1F1FF}\u0E33\u0EB3]$/u;
const ATTACHES_FORWARD = /^[\p{Grapheme_Extend}\p{Emoji_Modifier}\p{Cf}\u0D4E\u{111C2}\u{111C3}\u{1193F}\u{11941}\u{11A3A}\u{11A84}-\u{11A89}\u{11D46}\u{11F02}]$/u;
/** How far back from a limit such a place is looked for before the text is segmented from its start. */
const LOOK_BACK = 1_000;

const isLowSurrogate = (unit: number) => unit >= 0xdc00 && unit <= 0xdfff;

/** The code point that ends just before `at`. */
function codePointBefore(text: string, at: number): string {
  const start = at >= 2 && isLowSurrogate(text.charCodeAt(at - 1)) && !isLowSurrogate(text.charCodeAt(at - 2)) ? at - 2 : at - 1;
  return text.slice(start, at);
}

/** A place at or before `at` where a grapheme surely begins (0 when none is near). */
function freshStart(text: string, at: number): number {
  for (let p = at; p > 0 && p >= at - LOOK_BACK; p--) {
    if (isLowSurrogate(text.charCodeAt(p))) continue;
    const here = String.fromCodePoint(text.codePointAt(p)!);
    if (BEGINS.test(here) && !ATTACHES_BACK.test(here) && !ATTACHES_FORWARD.test(codePointBefore(text, p))) return p;
  }
  return 0;
}

/**
 * The longest start of `text` that ends between two graphemes (characters as the user sees them:
 * an emoji with its modifiers and joiners, a flag, a letter with its combining marks), so nothing
 * is cut in half, and measures at most `max`: UTF-16 units (a text's length, what the stored
 * limits count), or with "characters" graphemes.
 */
export function cutText(text: string, max: number, measure: "units" | "characters" = "units"): string {
  if (text.length <= max) return text;
  // Only the stretch before the limit is segmented: walking a segmenter costs much per grapheme
  // (seconds for 100,000 of them in V8), and WebKit's `segments.containing(i)` answers the wrong
  // grapheme when `i` begins one that follows a one-unit grapheme. The two units past the limit
  // complete the character there, which decides whether a grapheme ends at the limit.
  const from = measure === "units" ? freshStart(text, max) : 0;
  let end = from;
  let used = measure === "units" ? from : 0;
  for (const { segment } of graphemes.segment(text.slice(from, measure === "units" ? max + 2 : undefined))) {
    used += measure === "units" ? segment.length : 1;
    if (used > max) break;
    end += segment.length;
  }
  return text.slice(0, end);
}

/** `text` with every lone surrogate replaced by U+FFFD, the replacement character. */
export const wellFormed = (text: string): string => text.toWellFormed();
