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
