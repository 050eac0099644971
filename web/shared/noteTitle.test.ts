import { expect, it } from "vitest";
import { noteTitleFromBody } from "./noteTitle";

it.each([
  ["  - [ ] **Buy** milk", "Buy milk"],
  ["\n\n   \n## Plan for _Monday_\nmore", "Plan for Monday"],
  ["> quoted `code` line", "quoted code line"],
  ["* [x] done thing", "done thing"],
  ["+ plain item", "plain item"],
  ["-not a list", "-not a list"],
  ["####### seven hashes", "####### seven hashes"],
  ["", ""],
  [" \n\t\n", ""],
  ["a".repeat(70), "a".repeat(60)],
  ["😀".repeat(61), "😀".repeat(60)],
])("%j gives %j", (body, title) => {
  expect(noteTitleFromBody(body)).toBe(title);
});
