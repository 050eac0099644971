// The receipt: the words just heard (with Undo and Edit), what went wrong, or a filing's outcome,
// for ten seconds of time while the pointer is not resting on it.
import { isDragPress, usePanelPage } from "../pageContext";
import { usePanelStore } from "../panelStore";
import { unitFraction } from "./meter";
import { useDictation } from "./useDictation";

export function Receipt() {
  const { dictation, drag } = usePanelPage();
  const { transcript, error, filing, fraction, held } = useDictation((v) => v);
  const failed = error !== null || (filing !== null && filing.text === null);
  const text = filing ? (filing.text ?? filing.error ?? "") : (error ?? transcript ?? "");
  const plain = error !== null || filing !== null;
  return (
    <div
      className={`vl-panel-receipt${held ? " is-held" : ""}${failed ? " is-error" : ""}`}
      role="status"
      aria-live="polite"
      onPointerEnter={() => dictation.holdReceipt(true)}
      onPointerLeave={() => dictation.holdReceipt(false)}
      onMouseDown={(event) => {
        if (isDragPress(event)) drag.begin();
      }}
    >
      <span className="vl-panel-receipt-drain" style={{ transform: `scaleX(${unitFraction(fraction).toFixed(3)})` }} />
      <p className="vl-panel-receipt-text">{text}</p>
      <div className="vl-panel-receipt-foot">
        {plain ? (
          <button type="button" className="vl-panel-receipt-act" onClick={() => usePanelStore.getState().dispatch("dismiss")}>
            OK
          </button>
        ) : (
          <>
            <button type="button" className="vl-panel-receipt-act" onClick={() => dictation.undo()}>
              Undo
            </button>
            <button type="button" className="vl-panel-receipt-act" onClick={() => dictation.edit()}>
              Edit
            </button>
          </>
        )}
      </div>
    </div>
  );
}
