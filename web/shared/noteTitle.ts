// The title a note gets from its body. The main window stores it with every note it saves, and
// the panel's snapshot falls back to it for notes stored without a title.
import { cutText } from "./cutText";

const TITLE_LENGTH = 60;

/**
 * The first non-blank line, without a leading list marker ("-", "*" or "+" and blanks) and a
 * following box ("[ ]", "[x]", "[X]" and blanks), then without a heading marker (one to six "#"
 * and blanks), then without a leading "> ", with every "*", "_" and backquote removed, trimmed and
 * cut to 60 characters (whole graphemes). Empty text when there is no such line.
 */
export function noteTitleFromBody(body: string): string {
  const line = body.split(/\r?\n|\r/).find((l) => l.trim() !== "");
  if (line === undefined) return "";
  const title = line
    .replace(/^\s+/, "")
    .replace(/^[-*+]\s+/, "")
    .replace(/^\[[ xX]\]\s+/, "")
    .replace(/^#{1,6}\s+/, "")
    .replace(/^> /, "")
    .replace(/[*_`]/g, "")
    .trim();
  return cutText(title, TITLE_LENGTH, "characters");
}
