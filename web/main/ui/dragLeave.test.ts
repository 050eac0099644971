// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { leftElement } from "./dragLeave";

// A row 100 x 40 page units at (10, 50), holding a title; the page at 125 %: window pixels are
// page units times 1.25.
function row() {
  const element = document.createElement("div");
  const title = document.createElement("span");
  element.append(title);
  element.getBoundingClientRect = () => ({ left: 10, top: 50, right: 110, bottom: 90, width: 100, height: 40, x: 10, y: 50, toJSON: () => ({}) });
  return { element, title, elsewhere: document.createElement("div") };
}

describe("a dragleave heard on an element", () => {
  it.each([
    // Without a relatedTarget (this web view), the point decides, in page units.
    ["the pointer over a child (title) of the element", 70, 80, null, false],
    ["the pointer below the element", 70, 113, null, true],
    ["the bottom edge itself (the next row's top)", 70, 112.5, null, true],
    ["the pointer just inside the bottom edge", 70, 112, null, false],
    ["the pointer left of the element", 12, 80, null, true],
    // Where the event names the element entered, that decides whatever the point.
    ["entering the element's own child", 500, 500, "title", false],
    ["entering another element", 70, 80, "elsewhere", true],
  ] as const)("%s", (_, x, y, related, left) => {
    const r = row();
    const relatedTarget = related === null ? null : r[related];
    expect(leftElement({ clientX: x, clientY: y, relatedTarget }, r.element, 1.25)).toBe(left);
  });
});
