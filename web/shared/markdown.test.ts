import { expect, it } from "vitest";
import { insertLink, prefixLines, wrapSelection, type LineFormat, type TextSelection, type WrapFormat } from "./markdown";

/** A text with its selection written in it as "«" and "»". */
function marked(written: string): TextSelection {
  const start = written.indexOf("«");
  const end = written.indexOf("»") - 1;
  return { text: written.replace("«", "").replace("»", ""), start, end };
}
const shown = ({ text, start, end }: TextSelection) => text.slice(0, start) + "«" + text.slice(start, end) + "»" + text.slice(end);

it.each<[WrapFormat, string, string]>([
  ["bold", "buy «milk» now", "buy **«milk»** now"],
  ["bold", "buy **«milk»** now", "buy «milk» now"],
  ["bold", "buy «**milk**» now", "buy «milk» now"],
  ["italic", "buy «milk» now", "buy *«milk»* now"],
  ["italic", "buy «*milk*» now", "buy «milk» now"],
  ["bold", "«»", "**«»**"],
  // Two stars are one marker, not two: wrapped again.
  ["bold", "«**»", "**«**»**"],
  // A marker after a selection at the very start of the text is not around it.
  ["bold", "«milk»** now", "**«milk»**** now"],
])("%s on %j gives %j", (format, before, after) => {
  expect(shown(wrapSelection(marked(before), format))).toBe(after);
});

it.each<[LineFormat, string, string]>([
  ["heading", "Pl«an»", "«# Plan»"],
  ["heading", "# Pl«»an", "«Plan»"],
  ["bullet", "one\ntw«o\nthr»ee\nfour", "one\n«- two\n- three»\nfour"],
  ["bullet", "- one\n«- two»", "- one\n«two»"],
  // Only the line without a box gets one; then both boxes, ticked or not, go.
  ["checkbox", "«- [x] milk\nbread»", "«- [x] milk\n- [ ] bread»"],
  ["checkbox", "«- [x] milk\n- [ ] bread»", "«milk\nbread»"],
  ["checkbox", "- [X] a\n«- [ ] b»", "- [X] a\n«b»"],
  // A bullet is not a box.
  ["checkbox", "«- milk»", "«- [ ] - milk»"],
  ["heading", "«»", "«# »"],
])("%s on %j gives %j", (format, before, after) => {
  expect(shown(prefixLines(marked(before), format))).toBe(after);
});

it.each([
  ["see «» here", "see [text]() here"],
  ["see «the site» here", "see [the site]() here"],
])("a link on %j gives %j with the caret between the parentheses", (before, after) => {
  const result = insertLink(marked(before));
  expect(result.text).toBe(after);
  expect(result.start).toBe(after.indexOf("()") + 1);
  expect(result.end).toBe(result.start);
});
