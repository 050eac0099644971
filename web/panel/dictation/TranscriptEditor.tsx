// Fixing a transcript: the words in a text area; saving sends them in place of what the first
// transcript made.
import { useEffect, useRef, useState } from "react";
import { isDragPress, usePanelPage } from "../pageContext";
import { useDictation } from "./useDictation";

export function TranscriptEditor() {
  const { dictation, drag } = usePanelPage();
  const transcript = useDictation((v) => v.transcript);
  const [text, setText] = useState(transcript ?? "");
  const box = useRef<HTMLTextAreaElement>(null);
  useEffect(() => {
    const el = box.current;
    if (!el) return;
    el.focus();
    el.setSelectionRange(el.value.length, el.value.length);
  }, []);
  const blank = text.trim() === "";
  return (
    <div
      className="vl-panel-card is-active vl-panel-edit"
      onMouseDown={(event) => {
        if (isDragPress(event)) drag.begin();
      }}
    >
      <h2 className="vl-panel-edit-head">Fix what I heard</h2>
      <textarea
        ref={box}
        className="vl-panel-edit-box"
        spellCheck
        value={text}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== "Enter" || event.shiftKey || event.nativeEvent.isComposing) return;
          event.preventDefault();
          if (!blank) dictation.saveTranscript(text);
        }}
      />
      <div className="vl-panel-edit-foot">
        <button type="button" className="vl-panel-edit-cancel" onClick={() => dictation.close()}>
          Cancel
        </button>
        <button type="button" className="vl-panel-begin" disabled={blank} onClick={() => dictation.saveTranscript(text)}>
          Save
        </button>
      </div>
    </div>
  );
}
