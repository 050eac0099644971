// The offer of a voice model, shown the first time dictation finds none installed: one download,
// then recording starts by itself.
import { isDragPress, usePanelPage } from "../pageContext";
import { modelSizeText, unitFraction } from "./meter";
import { useDictation } from "./useDictation";

export function SetupCard() {
  const { dictation, drag } = usePanelPage();
  const { error, progress, offeredBytes } = useDictation((v) => v);
  const downloading = progress !== null;
  const percent = Math.round(unitFraction(progress) * 100);
  return (
    <div
      className="vl-panel-card vl-panel-setup"
      onMouseDown={(event) => {
        if (isDragPress(event)) drag.begin();
      }}
    >
      <h2 className="vl-panel-setup-head">Speak your notes</h2>
      <p className="vl-panel-setup-body">
        {error ??
          `Dictation needs a ${modelSizeText(offeredBytes)} voice model. Download it once and it works offline forever — nothing you say ever leaves this machine.`}
      </p>
      {downloading && (
        <div className="vl-panel-setup-bar" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={percent}>
          <span style={{ transform: `scaleX(${unitFraction(progress).toFixed(3)})` }} />
        </div>
      )}
      <div className="vl-panel-setup-foot">
        <button type="button" className="vl-panel-edit-cancel" onClick={() => dictation.close()}>
          Not now
        </button>
        <button type="button" className="vl-panel-begin" disabled={downloading} onClick={() => void dictation.download()}>
          {downloading ? `${percent}%` : error !== null ? "Try again" : "Download"}
        </button>
      </div>
    </div>
  );
}
