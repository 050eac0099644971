// The settings row that records the panel's shortcuts: one button per chord; a click records a new
// chord for that slot from the next key press anywhere in the page.
import { useEffect, useRef, useState } from "react";
import { chordFromKeyEvent, type ChordProblem } from "./chords";
import { rejectedChordsNote } from "./registrar";
import "./shortcutEditor.css";

export const SHORTCUT_NOTES = {
  "modifier-needed": "Hold Ctrl, Alt or Shift as well — a plain key would be taken from every app.",
  banned: "Not Ctrl+Alt: on European keyboards AltGr IS Ctrl+Alt, so that would eat € @ and #.",
  recording: "Press the keys you want. Esc to cancel.",
  idle: "Either one calls up the brief, and puts it away again.",
} as const;

export interface ShortcutEditorProps {
  hotkeys: readonly string[];
  /** Chords the global-shortcut service refused; their buttons are marked. */
  rejected: readonly string[];
  /** Gets the whole new list after a slot changed (the caller stores it). */
  onChange(hotkeys: string[]): void;
}

export function ShortcutEditor({ hotkeys, rejected, onChange }: ShortcutEditorProps) {
  const [recording, setRecording] = useState<number | null>(null);
  const [problem, setProblem] = useState<ChordProblem | null>(null);
  const slots = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (recording === null) return;
    // Captured before every other handler of the page, and kept from doing anything else.
    const onKeyDown = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopImmediatePropagation();
      if (event.key === "Escape") {
        setRecording(null);
        return;
      }
      const reading = chordFromKeyEvent(event);
      if (reading === null) return;
      if ("problem" in reading) {
        setProblem(reading.problem);
        return;
      }
      const next = hotkeys.flatMap((chord, i) => (i === recording ? [reading.chord] : chord === reading.chord ? [] : [chord]));
      setProblem(null);
      setRecording(null);
      onChange(next);
    };
    const onPointerDown = (event: PointerEvent) => {
      if (!slots.current?.contains(event.target as Node)) setRecording(null);
    };
    window.addEventListener("keydown", onKeyDown, true);
    window.addEventListener("pointerdown", onPointerDown, true);
    return () => {
      window.removeEventListener("keydown", onKeyDown, true);
      window.removeEventListener("pointerdown", onPointerDown, true);
    };
  }, [recording, hotkeys, onChange]);

  let note: string;
  if (problem) note = SHORTCUT_NOTES[problem];
  else if (recording !== null) note = SHORTCUT_NOTES.recording;
  else if (rejected.length > 0) note = rejectedChordsNote(rejected);
  else note = SHORTCUT_NOTES.idle;

  return (
    <div className="vl-settings-row">
      <div>
        <div className="vl-settings-title">Shortcut</div>
        <p className={`vl-settings-note${problem ? " is-warn" : ""}`} aria-live="polite">
          {note}
        </p>
      </div>
      <div className="vl-hotkeys" ref={slots}>
        {hotkeys.map((chord, i) => (
          <button
            key={`${i}:${chord}`}
            type="button"
            className={`vl-hotkey${recording === i ? " is-capturing" : ""}${rejected.includes(chord) ? " is-rejected" : ""}`}
            aria-label={`Change the shortcut ${chord}`}
            onClick={() => {
              setProblem(null);
              setRecording(i);
            }}
          >
            {recording === i ? "Press keys…" : chord}
          </button>
        ))}
      </div>
    </div>
  );
}
