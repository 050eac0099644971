// The size sheet's two steppers: the card's width and the brief's row count.
import { CARD_WIDTH } from "../../shared/panel/config";

export interface Stepper {
  min: number;
  max: number;
  step: number;
  /** Said after "Fewer " and "More " on the buttons, and after the value. */
  unit: string;
}

export const WIDTH_STEPPER: Stepper = { min: CARD_WIDTH.min, max: CARD_WIDTH.max, step: CARD_WIDTH.step, unit: "pixels wide" };
export const ROWS_STEPPER: Stepper = { min: 1, max: 10, step: 1, unit: "rows" };

/** One press: the value moved by one step (down when `direction` is -1) and clamped into the range. */
export const stepValue = ({ min, max, step }: Stepper, value: number, direction: 1 | -1): number =>
  Math.min(max, Math.max(min, value + direction * step));

export const RESET_SIZE = { width: CARD_WIDTH.default, rows: 3 } as const;
