// The page side of placing the panel: the custom properties and body state the stylesheet keys on,
// and the page's one placer.
import { sendPanelIntent } from "../shared/panel/sendIntent";
import { CARD_PROPERTIES, type RevealShape, type Size } from "./geometry";
import { PanelPlacer, type GhostKind, type PlacementHost, type PlacementPage } from "./placement";
import { nativePlacementHost } from "./placementHost";
import { usePanelStore } from "./panelStore";

const root = () => document.documentElement;

/** Writes the brief card's layout numbers on the root element (done once at page start). */
export function writeCardProperties(): void {
  for (const [name, px] of Object.entries(CARD_PROPERTIES)) root().style.setProperty(name, `${px}px`);
}

/** The window's CSS size for the stylesheet (`--vl-panel-w`, `--vl-panel-h`); the body becomes `is-sized`. */
export function writePanelSize(size: Size): void {
  root().style.setProperty("--vl-panel-w", `${size.w}px`);
  root().style.setProperty("--vl-panel-h", `${size.h}px`);
  document.body.classList.add("is-sized");
}

/** The card grew past its computed height: the stylesheet follows the painted one. */
export function writePanelHeight(height: number): void {
  root().style.setProperty("--vl-panel-h", `${height}px`);
}

/** A new shape is coming: the body is no longer placed, and the surface starts from `shape`. */
export function prepareReveal(shape: RevealShape, ghost: GhostKind | null): void {
  document.body.removeAttribute("data-vl-placed");
  const style = root().style;
  style.setProperty("--vl-reveal-top", `${shape.top}px`);
  style.setProperty("--vl-reveal-right", `${shape.right}px`);
  style.setProperty("--vl-reveal-bottom", `${shape.bottom}px`);
  style.setProperty("--vl-reveal-left", `${shape.left}px`);
  style.setProperty("--vl-reveal-radius", `${shape.radius}px`);
  if (ghost) document.body.setAttribute("data-vl-ghost", ghost);
  else document.body.removeAttribute("data-vl-ghost");
  usePanelStore.setState({ placed: false, reveal: shape });
}

/** Marks the page placed (also at the start of the preview, which places nothing). */
export function markPlaced(): void {
  document.body.setAttribute("data-vl-placed", "");
  usePanelStore.setState({ placed: true });
}

export const domPlacementPage: PlacementPage = {
  reportMode: (mode) => sendPanelIntent({ kind: "mode", mode }),
  markPlaced,
  setAlignment(align, justify) {
    root().style.setProperty("--vl-panel-align", align);
    root().style.setProperty("--vl-panel-justify", justify);
  },
  isDragging: () => usePanelStore.getState().dragging,
};

/** A placer over `host` that writes to this page. */
export const createPanelPlacer = (host: PlacementHost = nativePlacementHost): PanelPlacer => new PanelPlacer(host, domPlacementPage);
