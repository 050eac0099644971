// The card's size sheet: its width and the brief's row count, each a stepper. It only asks the main
// window: the card changes once the new configuration (width) or snapshot (rows) arrives.
import { animated, useTransition } from "@react-spring/web";
import { clampCardWidth } from "../../shared/panel/config";
import { sendPanelIntent } from "../../shared/panel/sendIntent";
import { isMotionReduced } from "../motion";
import { usePanelStore } from "../panelStore";
import { SOFT_SPRING } from "../springs";
import { RESET_SIZE, ROWS_STEPPER, stepValue, WIDTH_STEPPER, type Stepper } from "./sizeSteps";

interface StepperRowProps {
  label: string;
  stepper: Stepper;
  value: number;
  onChange(value: number): void;
}

function StepperRow({ label, stepper, value, onChange }: StepperRowProps) {
  return (
    <div className="vl-size-row">
      <span className="vl-size-label">{label}</span>
      <span className="vl-size-stepper">
        <button
          type="button"
          className="vl-size-step"
          aria-label={`Fewer ${stepper.unit}`}
          disabled={value <= stepper.min}
          onClick={() => onChange(stepValue(stepper, value, -1))}
        >
          −
        </button>
        <span className="vl-size-value">{value}</span>
        <button
          type="button"
          className="vl-size-step"
          aria-label={`More ${stepper.unit}`}
          disabled={value >= stepper.max}
          onClick={() => onChange(stepValue(stepper, value, 1))}
        >
          +
        </button>
      </span>
    </div>
  );
}

export interface SizeSheetProps {
  /** The user changed the row count: the card may grow once the new rows arrive. */
  onRowsChanged(): void;
}

export function SizeSheet({ onRowsChanged }: SizeSheetProps) {
  const open = usePanelStore((s) => s.sizeSheetOpen);
  const cardW = usePanelStore((s) => s.config.cardW);
  const briefMax = usePanelStore((s) => s.snapshot?.briefMax ?? RESET_SIZE.rows);
  const immediate = isMotionReduced("--vl-motion-press");
  const transitions = useTransition(open, {
    from: { opacity: 0, scale: 0.97 },
    enter: { opacity: 1, scale: 1 },
    leave: { opacity: 0, scale: 0.97 },
    config: SOFT_SPRING,
    immediate,
  });

  const setWidth = (value: number) => {
    const width = clampCardWidth(value);
    if (width !== cardW) sendPanelIntent({ kind: "card-width", w: width });
  };
  const setRows = (n: number) => {
    onRowsChanged();
    sendPanelIntent({ kind: "brief-max", n });
  };

  return transitions(
    (style, shown) =>
      shown && (
        <animated.div className="vl-size-sheet" role="group" aria-label="Card size" style={style}>
          <StepperRow label="Width" stepper={WIDTH_STEPPER} value={clampCardWidth(cardW)} onChange={setWidth} />
          <StepperRow label="Rows" stepper={ROWS_STEPPER} value={briefMax} onChange={setRows} />
          <hr className="vl-size-rule" />
          <div className="vl-size-foot">
            <button
              type="button"
              className="vl-size-reset"
              onClick={() => {
                setWidth(RESET_SIZE.width);
                setRows(RESET_SIZE.rows);
              }}
            >
              Reset size
            </button>
            <button type="button" className="vl-size-done" onClick={() => usePanelStore.getState().setSizeSheetOpen(false)}>
              Done
            </button>
          </div>
        </animated.div>
      ),
  );
}
