// @vitest-environment jsdom
// The frame-ready mark of a page that is hidden before its frame could be painted (the panel's
// login summon hides the main window while it starts): WebKit runs no frame callback for a hidden
// page until it shows again, so the mark comes with the commit instead.
import { act } from "react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { mount, type Mounted } from "../../test/dom";
import { FRAME_READY_MARK, useFrameReadyMark } from "./rootDuties";

let page: Mounted | null = null;
let hidden = false;
const frames: FrameRequestCallback[] = [];
const marks = () => performance.getEntriesByName(FRAME_READY_MARK).length;

function Frame({ drawn }: { drawn: boolean }) {
  useFrameReadyMark(drawn);
  return null;
}

beforeEach(() => {
  hidden = false;
  frames.length = 0;
  performance.clearMarks(FRAME_READY_MARK);
  vi.spyOn(document, "hidden", "get").mockImplementation(() => hidden);
  // Frames come only when the test paints one, as in a web view that holds them while hidden.
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
  vi.stubGlobal("cancelAnimationFrame", (id: number) => delete frames[id - 1]);
  page = mount();
});
afterEach(() => {
  page?.remove();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const paint = () => frames.splice(0).forEach((callback) => callback?.(performance.now()));
const hide = () => {
  hidden = true;
  document.dispatchEvent(new Event("visibilitychange"));
};

it("marks with the painted frame that first draws the layout, once", async () => {
  await act(async () => page!.root.render(<Frame drawn={false} />));
  paint();
  expect(marks()).toBe(0);
  await act(async () => page!.root.render(<Frame drawn />));
  expect(marks()).toBe(0);
  paint();
  hide();
  expect(marks()).toBe(1);
});

it.each([
  ["already hidden when the layout is drawn", () => (hidden = true), () => {}],
  ["hidden after the layout is drawn, before its frame", () => {}, hide],
])("marks at once for a page %s, and not again when it shows and paints", async (_, before, after) => {
  before();
  await act(async () => page!.root.render(<Frame drawn />));
  after();
  expect(marks()).toBe(1);
  hidden = false;
  paint();
  expect(marks()).toBe(1);
});
