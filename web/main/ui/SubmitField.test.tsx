// @vitest-environment jsdom
// The submitting field: which keys submit, when it empties, and the text it keeps.
import { act, useState } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { SubmitField, submitsOnKey, useSubmitText, type SubmitFieldProps } from "./SubmitField";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
beforeEach(() => {
  document.body.innerHTML = '<div id="root"></div>';
  root = createRoot(document.getElementById("root")!);
});
afterEach(() => act(() => root.unmount()));

function field(): HTMLInputElement | HTMLTextAreaElement {
  return document.querySelector("input, textarea")!;
}

/** Types `text` as a user would (React listens for input events on the value it set). */
function type(text: string) {
  const box = field();
  const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(box), "value")!.set!;
  act(() => {
    setter.call(box, text);
    box.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

/** Presses a key in the field; answers whether the page's default action was prevented. */
function press(init: KeyboardEventInit): boolean {
  const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
  act(() => field().dispatchEvent(event));
  return event.defaultPrevented;
}

function mount(props: Partial<SubmitFieldProps> & Pick<SubmitFieldProps, "onSubmit">) {
  act(() => root.render(<SubmitField aria-label="Add" className="vl-field" {...props} />));
}

it.each([
  [{ key: "Enter", shiftKey: false, isComposing: false }, false, true],
  [{ key: "Enter", shiftKey: true, isComposing: false }, false, true],
  [{ key: "Enter", shiftKey: true, isComposing: false }, true, false],
  [{ key: "Enter", shiftKey: false, isComposing: true }, false, false],
  [{ key: "Enter", shiftKey: false, isComposing: true }, true, false],
  [{ key: "a", shiftKey: false, isComposing: false }, false, false],
  [{ key: "Tab", shiftKey: false, isComposing: false }, true, false],
])("a key %o (multiline %s) submits: %s", (key, multiline, submits) => {
  expect(submitsOnKey(key, multiline)).toBe(submits);
});

it("hands the typed text over on Enter and empties itself at once; other keys and composing Enter do nothing", () => {
  const onSubmit = vi.fn();
  mount({ onSubmit, placeholder: "+ add a step…" });
  expect([field().className, field().getAttribute("aria-label"), field().getAttribute("placeholder")]).toEqual([
    "vl-field", "Add", "+ add a step…",
  ]);
  type("Buy milk");
  expect(press({ key: "a" })).toBe(false);
  expect(press({ key: "Enter", isComposing: true })).toBe(false);
  expect([onSubmit.mock.calls.length, field().value]).toEqual([0, "Buy milk"]);

  expect(press({ key: "Enter" })).toBe(true);
  expect([onSubmit.mock.calls, field().value]).toEqual([[["Buy milk"]], ""]);
});

it("keeps the text when the submit does not take it", () => {
  mount({ onSubmit: () => false });
  type("  ");
  press({ key: "Enter" });
  expect(field().value).toBe("  ");
});

it.each([
  ["a made task", { id: "t1" }, ""],
  ["nothing made", null, "Buy milk"],
])("with clearWhen taken, empties only once the submit answers a value (%s)", async (_, answer, left) => {
  let answerWith: (value: unknown) => void = () => {};
  mount({ clearWhen: "taken", onSubmit: () => new Promise((resolve) => (answerWith = resolve)) });
  type("Buy milk");
  press({ key: "Enter" });
  expect(field().value).toBe("Buy milk");
  await act(async () => answerWith(answer));
  expect(field().value).toBe(left);
});

it("empties on Escape without the key reaching what is behind, only when asked", () => {
  const behind = vi.fn();
  document.body.addEventListener("keydown", behind);
  mount({ onSubmit: vi.fn(), clearOnEscape: true });
  type("half a step");
  press({ key: "Escape" });
  expect([field().value, behind.mock.calls.length]).toEqual(["", 0]);

  mount({ onSubmit: vi.fn(), clearOnEscape: false });
  type("half a step");
  press({ key: "Escape" });
  expect([field().value, behind.mock.calls.length]).toEqual(["half a step", 1]);
});

it("keeps its text in the caller's state when given one, so the text outlives the field", () => {
  function Holder({ shown }: { shown: boolean }) {
    const text = useState("");
    return shown ? <SubmitField aria-label="Add" textState={text} onSubmit={vi.fn()} /> : null;
  }
  act(() => root.render(<Holder shown />));
  type("draft");
  act(() => root.render(<Holder shown={false} />));
  act(() => root.render(<Holder shown />));
  expect(field().value).toBe("draft");
});

it("in a text area, Shift+Enter is a new line and Enter submits; the caller can put text back", () => {
  const onSubmit = vi.fn();
  let putBack: (text: string) => void = () => {};
  function Area() {
    const box = useSubmitText<HTMLTextAreaElement>(onSubmit, { multiline: true });
    putBack = box.setText;
    return <textarea aria-label="Tell" value={box.text} onChange={box.onChange} onKeyDown={box.onKeyDown} />;
  }
  act(() => root.render(<Area />));
  type("two\nlines");
  expect(press({ key: "Enter", shiftKey: true })).toBe(false);
  expect(press({ key: "Enter" })).toBe(true);
  expect([onSubmit.mock.calls, field().value]).toEqual([[["two\nlines"]], ""]);
  act(() => putBack("two\nlines"));
  expect(field().value).toBe("two\nlines");
});
