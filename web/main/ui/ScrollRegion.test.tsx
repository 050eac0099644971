// @vitest-environment jsdom
// The scroll region's wiring: its accessible port, the handle given and taken back, the rail only
// for overflowing content, and the keys it takes. (Its numbers are tested in geometryMath.test.ts.)
import { act, createRef } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { ScrollRegion, type ScrollHandle } from "./ScrollRegion";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
const sizes = { clientHeight: 500, scrollHeight: 501 };
beforeEach(() => {
  document.body.innerHTML = '<div id="root"></div>';
  for (const name of ["clientHeight", "scrollHeight"] as const) {
    vi.spyOn(HTMLElement.prototype, name, "get").mockImplementation(() => sizes[name]);
  }
  root = createRoot(document.getElementById("root")!);
});
afterEach(() => vi.restoreAllMocks());

it("labels its port, hands out its handle, draws a rail only for real overflow and pages by keys", () => {
  const handle = createRef<ScrollHandle>();
  act(() => root.render(<ScrollRegion className="vl-rev-main" label="Snoozed" handleRef={handle}><p>rows</p></ScrollRegion>));
  const port = document.querySelector<HTMLElement>(".vl-scroll-port")!;
  expect([port.className, port.getAttribute("role"), port.getAttribute("aria-label"), port.tabIndex]).toEqual([
    "vl-scroll-port vl-rev-main", "region", "Snoozed", 0,
  ]);
  expect(document.querySelector(".vl-scroll-rail")).toBeNull();

  sizes.scrollHeight = 1000;
  act(() => port.dispatchEvent(new Event("scroll")));
  expect(document.querySelector<HTMLElement>(".vl-scroll-thumb")?.style.height).toBe("250px");

  act(() => handle.current!.revealTop(400));
  expect(port.scrollTop).toBe(400 - 500 / 3);

  const scrollBy = vi.fn();
  port.scrollBy = scrollBy as never;
  const pageDown = new KeyboardEvent("keydown", { key: "PageDown", bubbles: true, cancelable: true });
  const letter = new KeyboardEvent("keydown", { key: "a", bubbles: true, cancelable: true });
  act(() => void port.dispatchEvent(pageDown));
  act(() => void port.dispatchEvent(letter));
  expect(scrollBy).toHaveBeenCalledWith({ top: 450, behavior: "smooth" });
  expect([pageDown.defaultPrevented, letter.defaultPrevented]).toEqual([true, false]);

  act(() => root.unmount());
  expect(handle.current).toBeNull();
});

it("stops edge scrolling once the drag moves away from the edge, also when the move enters another element, and starts it only at rest", () => {
  const frames: FrameRequestCallback[] = [];
  vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => frames.push(callback));
  const runFrames = () => act(() => frames.splice(0).forEach((callback) => callback(0)));
  sizes.scrollHeight = 5000;
  act(() => root.render(<ScrollRegion label="Tasks"><p className="row">a</p><p className="row">b</p></ScrollRegion>));
  const port = document.querySelector<HTMLElement>(".vl-scroll-port")!;
  vi.spyOn(port, "getBoundingClientRect").mockReturnValue({ top: 0, bottom: 500, left: 0, right: 300 } as DOMRect);
  const [, second] = document.querySelectorAll(".row");
  const drag = (type: string, target: Element, clientY: number) =>
    act(() => void target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, clientY })));

  // Passing through the edge (a dragenter there) starts nothing; resting there (a dragover) does.
  drag("dragenter", second, 495);
  runFrames();
  expect(port.scrollTop).toBe(0);
  drag("dragover", port, 495);
  runFrames();
  runFrames();
  const scrolled = port.scrollTop;
  expect(scrolled).toBeGreaterThan(0);

  // The web view gives a move onto another element a dragenter and no dragover.
  drag("dragenter", second, 250);
  runFrames();
  runFrames();
  expect(port.scrollTop).toBe(scrolled);
});
