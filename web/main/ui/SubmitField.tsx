// The field that hands its text over on Enter and empties itself: the capture boxes under the task
// list, the golden composer and the chat, the "add a step" and "add subtask" lines. The rule of
// when it submits and when it empties lives here once; each caller says only what the text does.
import { useState, type ChangeEvent, type Dispatch, type InputHTMLAttributes, type KeyboardEvent, type Ref, type SetStateAction } from "react";

/**
 * What a submit answers: `false` when it did not take the text (the field keeps it); anything else
 * when it did. With `clearWhen: "taken"` the field waits for a promise and empties only if it
 * resolves to a value (a capture that made nothing keeps what was typed).
 */
export type SubmitResult = unknown;

export interface SubmitTextOptions {
  /** "sent" (the default) empties the field as the text is handed over; "taken" once the submit says it took it. */
  clearWhen?: "sent" | "taken";
  /** Shift+Enter stays a new line (for a text area). */
  multiline?: boolean;
  /** Escape empties the field, and goes no further (no dialog behind it closes). */
  clearOnEscape?: boolean;
  /** The text held by the caller, for a field whose text outlives it (shown again on coming back); by default the field holds its own. */
  textState?: [string, Dispatch<SetStateAction<string>>];
}

/** Whether a key press submits: Enter, outside an input method's composition, and not Shift+Enter where that is a new line. */
export function submitsOnKey(event: { key: string; shiftKey: boolean; isComposing: boolean }, multiline: boolean): boolean {
  return event.key === "Enter" && !event.isComposing && !(multiline && event.shiftKey);
}

/** The text of a submitting field and the handlers that type and submit it; `setText` puts text back. */
export function useSubmitText<E extends HTMLInputElement | HTMLTextAreaElement>(
  onSubmit: (text: string) => SubmitResult,
  { clearWhen = "sent", multiline = false, clearOnEscape = false, textState }: SubmitTextOptions = {},
) {
  const own = useState("");
  const [text, setText] = textState ?? own;

  const onChange = (event: ChangeEvent<E>) => setText(event.currentTarget.value);

  const onKeyDown = (event: KeyboardEvent<E>) => {
    if (clearOnEscape && event.key === "Escape") {
      event.stopPropagation();
      setText("");
      return;
    }
    const native = event.nativeEvent;
    if (!submitsOnKey({ key: event.key, shiftKey: event.shiftKey, isComposing: native.isComposing }, multiline)) return;
    event.preventDefault();
    const typed = text;
    const result = onSubmit(typed);
    if (result === false) return;
    if (clearWhen === "sent") setText("");
    else
      void Promise.resolve(result).then((taken) => {
        if (taken) setText("");
      });
  };

  return { text, setText, onChange, onKeyDown };
}

export interface SubmitFieldProps
  extends Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "defaultValue" | "onChange" | "onKeyDown" | "onSubmit">,
    Omit<SubmitTextOptions, "multiline"> {
  onSubmit: (text: string) => SubmitResult;
  ref?: Ref<HTMLInputElement>;
}

/** A one-line input that submits on Enter and empties itself. */
export function SubmitField({ onSubmit, clearWhen, clearOnEscape, textState, ref, ...input }: SubmitFieldProps) {
  const field = useSubmitText<HTMLInputElement>(onSubmit, { clearWhen, clearOnEscape, textState });
  return <input ref={ref} {...input} value={field.text} onChange={field.onChange} onKeyDown={field.onKeyDown} />;
}
