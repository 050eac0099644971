// The strip shown while recording ("listening", with the level meter and the stop button) and
// while the words are being written down ("transcribing").
import { useLayoutEffect } from "react";
import { isDragPress, usePanelPage } from "../pageContext";
import { usePanelStore } from "../panelStore";
import { levelBars } from "./meter";
import { useDictation } from "./useDictation";

function Meter() {
  const { dictation } = usePanelPage();
  const level = useDictation((v) => v.level);
  // Each refresh's time, from its tick to the bars drawn, for the benchmarks.
  useLayoutEffect(() => dictation.meterDrawn(), [dictation, level]);
  return (
    <span className="vl-panel-listen-meter" aria-hidden="true">
      {levelBars(level).map((height, i) => (
        <span key={i} className="vl-panel-listen-bar" style={{ transform: `scaleY(${height.toFixed(3)})` }} />
      ))}
    </span>
  );
}

export function ListeningStrip() {
  const { drag } = usePanelPage();
  const thinking = usePanelStore((s) => s.mode === "transcribing");
  return (
    <div
      className={`vl-panel-listen${thinking ? " is-thinking" : ""}`}
      role="status"
      aria-live="polite"
      onMouseDown={(event) => {
        if (isDragPress(event)) drag.begin();
      }}
    >
      {thinking ? (
        <>
          <span className="vl-panel-listen-spinner" aria-hidden="true" />
          <span className="vl-panel-listen-label">Writing that down…</span>
        </>
      ) : (
        <>
          <Meter />
          <span className="vl-panel-listen-label">Listening</span>
          <button
            type="button"
            className="vl-panel-listen-stop"
            aria-label="Stop recording"
            title="Stop recording"
            onClick={() => usePanelStore.getState().dispatch("dictate-stop")}
          />
        </>
      )}
    </div>
  );
}
