// @vitest-environment jsdom
import { act, useState } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, expect, it } from "vitest";
import { SHORTCUT_NOTES, ShortcutEditor } from "./ShortcutEditor";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let stored: string[][];

function Harness({ initial, rejected }: { initial: string[]; rejected: string[] }) {
  const [hotkeys, setHotkeys] = useState(initial);
  return (
    <>
      <ShortcutEditor
        hotkeys={hotkeys}
        rejected={rejected}
        onChange={(next) => {
          stored.push(next);
          setHotkeys(next);
        }}
      />
      <button type="button" id="elsewhere">
        elsewhere
      </button>
    </>
  );
}

beforeEach(() => {
  stored = [];
  document.body.innerHTML = '<div id="root"></div>';
  root = createRoot(document.getElementById("root")!);
});
afterEach(() => act(() => root.unmount()));

const show = (initial: string[], rejected: string[] = []) => act(() => root.render(<Harness initial={initial} rejected={rejected} />));
const slots = () => [...document.querySelectorAll<HTMLButtonElement>(".vl-hotkey")];
const note = () => document.querySelector(".vl-settings-note")!;
const click = (el: Element) =>
  act(() => {
    el.dispatchEvent(new MouseEvent("pointerdown", { bubbles: true }));
    (el as HTMLElement).click();
  });
const key = (code: string, init: KeyboardEventInit = {}) => {
  const event = new KeyboardEvent("keydown", { code, key: code === "Escape" ? "Escape" : code, bubbles: true, cancelable: true, ...init });
  act(() => {
    document.getElementById("elsewhere")!.dispatchEvent(event);
  });
  return event;
};

it("shows the chords, marks the refused ones and names them in the note", () => {
  show(["Alt+Shift+Space", "Pause"], ["Pause"]);
  expect(slots().map((s) => [s.textContent, s.getAttribute("aria-label"), s.className])).toEqual([
    ["Alt+Shift+Space", "Change the shortcut Alt+Shift+Space", "vl-hotkey"],
    ["Pause", "Change the shortcut Pause", "vl-hotkey is-rejected"],
  ]);
  expect(note().textContent).toBe("Pause is taken by another app — pick something else.");
  expect(note().getAttribute("aria-live")).toBe("polite");
});

it("records a slot from the next usable key press anywhere, keeping every other handler out", () => {
  show(["Alt+Shift+Space", "Pause"]);
  let reachedPage = 0;
  const count = () => reachedPage++;
  window.addEventListener("keydown", count);
  click(slots()[1]);
  expect(slots()[1].textContent).toBe("Press keys…");
  expect(slots()[1].classList.contains("is-capturing")).toBe(true);
  expect(note().textContent).toBe(SHORTCUT_NOTES.recording);

  expect(key("KeyK").defaultPrevented).toBe(true);
  expect(note().textContent).toBe(SHORTCUT_NOTES["modifier-needed"]);
  expect(note().classList.contains("is-warn")).toBe(true);
  key("KeyK", { ctrlKey: true, altKey: true });
  expect(note().textContent).toBe(SHORTCUT_NOTES.banned);
  key("ShiftLeft", { shiftKey: true });
  expect(stored).toEqual([]);

  key("KeyB", { ctrlKey: true, shiftKey: true });
  expect(stored).toEqual([["Alt+Shift+Space", "Ctrl+Shift+B"]]);
  expect(slots().map((s) => s.textContent)).toEqual(["Alt+Shift+Space", "Ctrl+Shift+B"]);
  expect(note().textContent).toBe(SHORTCUT_NOTES.idle);
  expect(note().classList.contains("is-warn")).toBe(false);
  expect(reachedPage).toBe(0);
  window.removeEventListener("keydown", count);
});

it("leaves one slot when the first takes the chord of the second", () => {
  show(["Alt+Shift+Space", "Pause"]);
  click(slots()[0]);
  key("Pause");
  expect(stored).toEqual([["Pause"]]);
  expect(slots().map((s) => s.textContent)).toEqual(["Pause"]);
});

it.each([
  ["Escape", () => key("Escape")],
  ["a press outside the slots", () => click(document.getElementById("elsewhere")!)],
])("stops recording on %s without a change", (_, stop) => {
  show(["Alt+Shift+Space", "Pause"]);
  click(slots()[0]);
  stop();
  expect(slots()[0].textContent).toBe("Alt+Shift+Space");
  key("F9");
  expect(stored).toEqual([]);
});
