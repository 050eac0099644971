// The panel page's root: draws what the mode shows inside a frame of the window's size, and after
// every render that changed the layout starts a placement run (size the window, put it in its
// place, show it). Pointer, keyboard and focus events become mode events here.
import { useCallback, useEffect, useLayoutEffect, useRef } from "react";
import { usePanelStore, shownRowsOf } from "./panelStore";
import { layoutKey, panelSizeFor, type PanelLayout } from "./geometry";
import { isMotionReduced } from "./motion";
import type { PanelPlacer } from "./placement";
import { prepareReveal, writePanelHeight, writePanelSize } from "./placementPage";
import { Dot } from "./Dot";
import { Rail, type RailButton } from "./Rail";
import { Reveal } from "./Reveal";
import { SURFACE_VIEWS, VIEW_RADIUS, viewFor } from "./views";

/** How long the pointer may be away from the dot or rail before it closes. */
export const UNHOVER_MS = 233;
/** How long after a placement the card's painted height is checked. */
export const HEIGHT_CHECK_MS = 160;

export interface PanelRootProps {
  placer: PanelPlacer;
  /** The preview runs without the back end: nothing is placed. */
  preview: boolean;
  /** A skin from the page's address, set on every render. */
  skin: string | null;
}

export function PanelRoot({ placer, preview, skin }: PanelRootProps) {
  const mode = usePanelStore((s) => s.mode);
  const surface = usePanelStore((s) => s.surface);
  const eventCount = usePanelStore((s) => s.eventCount);
  const screenChanges = usePanelStore((s) => s.screenChanges);
  const rows = usePanelStore(shownRowsOf);
  const configLoaded = usePanelStore((s) => s.configLoaded);
  const zone = usePanelStore((s) => s.config.zone);
  const posX = usePanelStore((s) => s.config.posX);
  const posY = usePanelStore((s) => s.config.posY);
  const cardW = usePanelStore((s) => s.config.cardW);
  const noteSize = usePanelStore((s) => s.config.noteSize);
  const lastLayoutKey = useRef<string | null>(null);

  useLayoutEffect(() => {
    if (skin) document.documentElement.setAttribute("data-skin", skin);
  });

  // The placement run, after every render in which what it depends on changed.
  useLayoutEffect(() => {
    const layout: PanelLayout = { mode, zone, surface, rows, cardW, noteSize };
    const size = panelSizeFor(layout);
    writePanelSize(size);
    const key = layoutKey(mode, surface, size);
    if (key !== lastLayoutKey.current) {
      lastLayoutKey.current = key;
      // The preview is placed from the start and never again.
      if (!preview) {
        const { shape, ghost } = placer.revealFor(layout, size, window.devicePixelRatio || 1);
        prepareReveal(shape, ghost);
      }
    }
    if (preview || !configLoaded) return;
    const dot = posX !== null && posY !== null ? { x: posX, y: posY } : null;
    void placer.run({ layout, dot, reducedMotion: isMotionReduced("--vl-motion-unfold") });
    if (mode !== "glance" && mode !== "active") return;
    const seq = placer.seq;
    const timer = setTimeout(() => {
      const card = document.querySelector<HTMLElement>(".vl-panel-card");
      void placer.correctCardHeight(seq, card, writePanelHeight);
    }, HEIGHT_CHECK_MS);
    return () => clearTimeout(timer);
  }, [placer, preview, mode, surface, rows, eventCount, screenChanges, zone, posX, posY, cardW, noteSize, configLoaded]);

  // After every mode event the work area and scale are read again in the background, so the next
  // placement goes to the monitor the cursor is on now.
  // Nothing reaches the back end before the first configuration arrived.
  useEffect(() => {
    if (!preview && eventCount > 0 && usePanelStore.getState().configLoaded) void placer.refreshGeometry();
  }, [placer, preview, eventCount]);

  // The dot and the rail close a moment after the pointer leaves them, unless it comes back.
  const unhover = useRef<ReturnType<typeof setTimeout> | null>(null);
  const cancelUnhover = () => {
    if (unhover.current !== null) clearTimeout(unhover.current);
    unhover.current = null;
  };
  const hover = useCallback(() => {
    if (usePanelStore.getState().dragging) return;
    cancelUnhover();
    usePanelStore.getState().dispatch("hover");
  }, []);
  const leave = useCallback(() => {
    if (usePanelStore.getState().dragging) return;
    cancelUnhover();
    unhover.current = setTimeout(() => {
      unhover.current = null;
      usePanelStore.getState().dispatch("unhover");
    }, UNHOVER_MS);
  }, []);
  useEffect(() => cancelUnhover, []);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      const state = usePanelStore.getState();
      if (state.sizeSheetOpen) state.setSizeSheetOpen(false);
      else if (state.surface !== "brief") {
        state.setSurface("brief");
        state.dispatch("dismiss");
      } else state.dispatch("escape");
    };
    const onBlur = () => {
      const state = usePanelStore.getState();
      if (state.mode === "active" && state.surface === "brief" && !state.dragging) state.dispatch("blur");
    };
    window.addEventListener("keydown", onKeyDown);
    window.addEventListener("blur", onBlur);
    return () => {
      window.removeEventListener("keydown", onKeyDown);
      window.removeEventListener("blur", onBlur);
    };
  }, []);

  const onRailButton = useCallback((name: RailButton) => {
    const state = usePanelStore.getState();
    if (name === "brief") state.dispatch("summon");
    else if (name === "mic") state.dispatch("dictate");
    else {
      state.setSurface("note");
      state.dispatch("note");
    }
  }, []);

  const view = viewFor(mode, surface);
  let content = null;
  if (view === "dot") content = <Dot hover={hover} leave={leave} />;
  else if (view === "rail")
    content = (
      <Reveal key="rail" radius={VIEW_RADIUS.rail} ghostKey={`${mode}|${surface}`}>
        <Rail zone={zone} hover={hover} leave={leave} onButton={onRailButton} />
      </Reveal>
    );
  else if (view !== null) {
    const View = SURFACE_VIEWS[view];
    content = (
      <Reveal key={view} radius={VIEW_RADIUS[view]} ghostKey={`${mode}|${surface}`}>
        <View view={view} active={mode === "active"} />
      </Reveal>
    );
  }
  return (
    <div className="vl-panel-stage" data-mode={mode}>
      {content}
    </div>
  );
}
