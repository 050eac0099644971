// Light Markdown editing on plain text: the note pad's toolbar and keys change the text around the
// selection with these, and the text stays plain (nothing here renders Markdown). Each function
// takes the text with its selection and answers the new text with the selection to set.

export interface TextSelection {
  text: string;
  /** Selection start and end, as a text area's `selectionStart` and `selectionEnd`. */
  start: number;
  end: number;
}

export type WrapFormat = "bold" | "italic";
export type LineFormat = "heading" | "bullet" | "checkbox";

const WRAP_MARKERS: Record<WrapFormat, string> = { bold: "**", italic: "*" };

/**
 * Bold or italic around the selection, as a toggle: a selection that starts and ends with the
 * marker (and holds at least two of them) loses them and keeps its inner text selected; else a
 * marker right before and right after the selection is removed (the selection shifts back by its
 * length); else the marker is put on both sides and the same text stays selected.
 */
export function wrapSelection({ text, start, end }: TextSelection, format: WrapFormat): TextSelection {
  const marker = WRAP_MARKERS[format];
  const n = marker.length;
  const selected = text.slice(start, end);
  if (selected.length >= 2 * n && selected.startsWith(marker) && selected.endsWith(marker)) {
    const inner = selected.slice(n, selected.length - n);
    return { text: text.slice(0, start) + inner + text.slice(end), start, end: start + inner.length };
  }
  if (start >= n && text.slice(start - n, start) === marker && text.slice(end, end + n) === marker) {
    return { text: text.slice(0, start - n) + selected + text.slice(end + n), start: start - n, end: end - n };
  }
  return { text: text.slice(0, start) + marker + selected + marker + text.slice(end), start: start + n, end: end + n };
}

/** Whether a line carries the format's prefix, and how long that prefix is there. */
const LINE_PREFIXES: Record<LineFormat, { add: string; found: (line: string) => number }> = {
  heading: { add: "# ", found: (line) => (line.startsWith("# ") ? 2 : 0) },
  bullet: { add: "- ", found: (line) => (line.startsWith("- ") ? 2 : 0) },
  // A box counts as the prefix whether it is empty or ticked.
  checkbox: { add: "- [ ] ", found: (line) => (/^- \[[ xX]\] /.test(line) ? 6 : 0) },
};

/**
 * A heading, bullet or checkbox prefix on every line of the block from the start of the line
 * holding the selection's start to the end of the line holding its end, as a toggle: when every
 * line has it, it is removed from each; else it is added to each line that lacks it. The whole
 * new block is selected.
 */
export function prefixLines({ text, start, end }: TextSelection, format: LineFormat): TextSelection {
  const from = text.lastIndexOf("\n", start - 1) + 1;
  const lineEnd = text.indexOf("\n", end);
  const to = lineEnd < 0 ? text.length : lineEnd;
  const prefix = LINE_PREFIXES[format];
  const lines = text.slice(from, to).split("\n");
  const everyLineHasIt = lines.every((line) => prefix.found(line) > 0);
  const block = lines
    .map((line) => {
      if (everyLineHasIt) return line.slice(prefix.found(line));
      return prefix.found(line) > 0 ? line : prefix.add + line;
    })
    .join("\n");
  return { text: text.slice(0, from) + block + text.slice(to), start: from, end: from + block.length };
}

/** A link skeleton in place of the selection ("text" when nothing is selected), the caret between its parentheses. */
export function insertLink({ text, start, end }: TextSelection): TextSelection {
  const label = text.slice(start, end) || "text";
  const link = `[${label}]()`;
  const caret = start + link.length - 1;
  return { text: text.slice(0, start) + link + text.slice(end), start: caret, end: caret };
}
