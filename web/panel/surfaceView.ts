// The views the panel's frame can show, and what it hands the component drawing a surface: types
// the surfaces' components share with the table that lists them (views.tsx).
import type { PanelSurface } from "../shared/panel/protocol";

/** A shown thing: the dot, the rail, the listening strip, the receipt, or a surface of "glance"/"active". */
export type PanelView = "dot" | "rail" | "listening" | "receipt" | PanelSurface;

export type SurfaceView = Exclude<PanelView, "dot" | "rail">;

export interface SurfaceViewProps {
  view: SurfaceView;
  /** True in "active" (the window holds the focus). */
  active: boolean;
}
