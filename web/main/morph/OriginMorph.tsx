// The surface dialogs, side sheets and small lists open on: it grows out of the element that
// opened it (the anchor) into its place with one spring, fades its content in, shrinks back into
// the anchor when closed and hands the focus back. The view decides what is open (`openKey`); the
// surface animates and reports close requests (Escape, the backdrop, outside presses), which the
// view may ignore.
//
// One spring value, progress, drives every frame through interpolations, so React does not
// render per frame. Each movement has a generation: a spring that comes to rest for an older
// movement does nothing.
import { animated, useSpringValue } from "@react-spring/web";
import { useCallback, useEffect, useLayoutEffect, useReducer, useRef, useState, type ReactNode, type RefObject } from "react";
import { createPortal } from "react-dom";
import useMeasure from "react-use-measure";
import type { MorphAnchor } from "../ui/morphAnchor";
import { morphMotionOn, pageRect, windowSize } from "./anchor";
import {
  contentOpacity,
  finalRect,
  focusRule,
  morphReducer,
  MORPH_CLOSED,
  PROFILES,
  returnRect,
  sameRect,
  shellFrame,
  type MorphPhase,
  type MorphProfile,
  type MorphState,
  type Rect,
} from "./morphLogic";
import "./morph.css";

const SPRING = { mass: 1, tension: 170, friction: 26 };

/** Where the page has no size observer (no engine the program ships on), nothing is measured and nothing opens. */
class NoSizeObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
}
const OFF_SCREEN = -10_000;

export interface MorphRenderArgs<K> {
  /** What the surface shows: the open key, kept while it closes. */
  retainedKey: K;
  phase: MorphPhase;
  /** Goes on the content's outer element, which is measured and focused. */
  surfaceRef: (element: HTMLElement | null) => void;
  /** Goes on the content's close button: where the surface shrinks to when the anchor is gone. */
  closeRef: RefObject<HTMLElement | null>;
  close: () => void;
  /** Marks the next close as immediate (no shrinking), then requests it. */
  closeImmediately: () => void;
}

export interface OriginMorphProps<K> {
  openKey: K | null;
  anchor: MorphAnchor | null;
  profile: MorphProfile;
  /** A close request; `immediate` when the surface asks to vanish at once. */
  onCloseRequest: (immediate?: boolean) => void;
  immediateClose?: boolean;
  /** The element a `classic-project` sheet settles over. */
  destination?: HTMLElement | null;
  onProgress?: (progress: number) => void;
  children: (args: MorphRenderArgs<K>) => ReactNode;
}

export function OriginMorph<K>({
  openKey,
  anchor,
  profile,
  onCloseRequest,
  immediateClose = false,
  destination = null,
  onProgress,
  children,
}: OriginMorphProps<K>) {
  const [state, dispatch] = useReducer(morphReducer<K>, MORPH_CLOSED as MorphState<K>);
  const rules = PROFILES[profile];
  const progress = useSpringValue(0);
  const [measureRef, measured] = useMeasure({ offsetSize: true, polyfill: typeof ResizeObserver === "undefined" ? NoSizeObserver : undefined });
  const [win, setWin] = useState(windowSize);
  const [final, setFinal] = useState<Rect | null>(null);
  const [start, setStart] = useState<Rect>({ x: 0, y: 0, width: 0, height: 0 });

  const surface = useRef<HTMLElement | null>(null);
  const closeRef = useRef<HTMLElement | null>(null);
  const remembered = useRef<MorphAnchor | null>(null);
  const generation = useRef(0);
  const immediateMark = useRef(false);
  const phase = useRef<MorphPhase>("closed");
  phase.current = state.phase;
  const latest = useRef({ anchor, onCloseRequest, onProgress, immediateClose, final });
  latest.current = { anchor, onCloseRequest, onProgress, immediateClose, final };

  const report = useCallback((p: number) => latest.current.onProgress?.(p), []);
  const requestClose = useCallback(() => latest.current.onCloseRequest(), []);
  const requestImmediateClose = useCallback(() => {
    immediateMark.current = true;
    latest.current.onCloseRequest(true);
  }, []);

  const returnFocus = useCallback(() => {
    const element = remembered.current?.element;
    queueMicrotask(() => {
      if (element instanceof HTMLElement && element.isConnected) element.focus();
    });
  }, []);

  /** Runs the spring to `to` (at once with motion off); `settled` runs only if no newer movement began. */
  const move = useCallback(
    (to: 0 | 1, settled: () => void) => {
      const mine = ++generation.current;
      if (!morphMotionOn()) {
        progress.stop();
        progress.set(to);
        report(to);
        settled();
        return;
      }
      void progress.start({ to, config: SPRING, onChange: () => report(progress.get()) }).then(() => {
        if (mine !== generation.current) return;
        report(to);
        settled();
      });
    },
    [progress, report],
  );

  const settleOpen = useCallback(() => dispatch({ type: "settled-open" }), []);

  // Opening, swapping and closing follow the view's open key.
  useLayoutEffect(() => {
    if (openKey !== null) {
      const reopening = phase.current === "closing";
      remembered.current = latest.current.anchor;
      // The window may have changed size while nothing was shown (resizes are followed only then).
      setWin(windowSize());
      dispatch({ type: "open", key: openKey });
      if (reopening) move(1, settleOpen);
      return;
    }
    if (phase.current === "closed" || phase.current === "closing") return;
    if (latest.current.immediateClose || immediateMark.current || !morphMotionOn()) {
      immediateMark.current = false;
      generation.current++;
      progress.stop();
      progress.set(0);
      report(0);
      dispatch({ type: "close-immediately" });
      returnFocus();
      return;
    }
    const size = windowSize();
    const element = remembered.current?.element;
    const anchorNow = element?.isConnected ? pageRect(element) : null;
    const control = closeRef.current?.isConnected ? pageRect(closeRef.current) : null;
    const fallback = remembered.current?.rect ?? { x: 0, y: 0, width: 0, height: 0 };
    setStart(returnRect(anchorNow, control, latest.current.final, fallback, size));
    dispatch({ type: "close" });
    move(0, () => {
      dispatch({ type: "settled-closed" });
      returnFocus();
    });
    // Only a new key counts: the anchor is the one given with it, and a later anchor alone changes nothing.
  }, [openKey, move, settleOpen, progress, report, returnFocus]);

  // The resting place, whenever the content's size, the window or the destination changes.
  const { width: measuredWidth, height: measuredHeight } = measured;
  useLayoutEffect(() => {
    const opened = remembered.current;
    if (state.phase === "closed" || !opened || !(measuredWidth > 0 && measuredHeight > 0)) return;
    // A destination that is not laid out (the rail hides in narrow windows) counts as none.
    const dest = destination ? pageRect(destination) : null;
    const size = { width: measuredWidth, height: measuredHeight };
    const target = finalRect(profile, win, size, opened.rect, dest && dest.width > 0 && dest.height > 0 ? dest : null);
    if (!sameRect(target, latest.current.final)) setFinal(target);
    if (state.phase === "measuring") {
      setStart(opened.rect);
      dispatch({ type: "measured" });
      move(1, settleOpen);
    }
  }, [state.phase, state.key, measuredWidth, measuredHeight, win, profile, destination, move, settleOpen]);

  // Once open, the profile's focus rule.
  useEffect(() => {
    if (state.phase !== "open" || !surface.current) return;
    const rule = focusRule(profile, windowSize().width, remembered.current?.activation ?? "pointer");
    if (rule === "first-item") {
      surface.current.querySelector<HTMLElement>('[role="menuitem"]:not([disabled]):not([aria-disabled="true"])')?.focus();
    } else if (rule) {
      surface.current.focus();
    }
  }, [state.phase, profile]);

  // While shown: Escape asks to close, window resizes move the resting place, and the calendar's
  // list closes on presses outside it and at once on any scroll or resize.
  const shown = state.phase !== "closed";
  useEffect(() => {
    if (!shown) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") requestClose();
    };
    const onResize = () => (profile === "calendar-more" ? requestImmediateClose() : setWin(windowSize()));
    const onPress = (event: PointerEvent) => {
      if (surface.current && !surface.current.contains(event.target as Node)) requestClose();
    };
    const onScroll = () => requestImmediateClose();
    window.addEventListener("keydown", onKey);
    window.addEventListener("resize", onResize);
    if (profile === "calendar-more") {
      document.addEventListener("pointerdown", onPress, true);
      document.addEventListener("scroll", onScroll, true);
    }
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("resize", onResize);
      document.removeEventListener("pointerdown", onPress, true);
      document.removeEventListener("scroll", onScroll, true);
    };
  }, [shown, profile, requestClose, requestImmediateClose]);

  useEffect(
    () => () => {
      generation.current++;
      progress.stop();
    },
    [progress],
  );

  const surfaceRef = useCallback(
    (element: HTMLElement | null) => {
      surface.current = element;
      if (element && !element.hasAttribute("tabindex")) element.tabIndex = -1;
      measureRef(element);
    },
    [measureRef],
  );

  if (state.phase === "closed" || state.key === null) return null;
  const measuring = state.phase === "measuring" || final === null;
  const frame = (p: number) => shellFrame(start, final ?? start, p, rules.radius);
  const shellStyle = measuring
    ? { position: "fixed" as const, left: OFF_SCREEN, top: 0, visibility: "hidden" as const }
    : {
        position: "fixed" as const,
        left: progress.to((p) => frame(p).x),
        top: progress.to((p) => frame(p).y),
        width: progress.to((p) => frame(p).width),
        height: progress.to((p) => frame(p).height),
        borderRadius: progress.to((p) => frame(p).radius),
        overflow: "hidden" as const,
      };
  const contentPhase = state.phase;
  const contentStyle = measuring
    ? { opacity: 0 }
    : {
        opacity: progress.to((p) => contentOpacity(p, rules.fadeAfter, contentPhase)),
        width: final.width,
        height: rules.fixedContent ? final.height : undefined,
      };

  return createPortal(
    <>
      {rules.backdrop ? (
        <animated.div
          className="vl-origin-morph-backdrop"
          data-profile={profile}
          style={{ opacity: measuring ? 0 : progress }}
          onPointerDown={requestClose}
        />
      ) : null}
      <animated.div className="vl-origin-morph-shell" data-profile={profile} data-morph-phase={state.phase} style={shellStyle}>
        <animated.div className="vl-origin-morph-content" data-profile={profile} style={contentStyle}>
          {children({
            retainedKey: state.key,
            phase: state.phase,
            surfaceRef,
            closeRef,
            close: requestClose,
            closeImmediately: requestImmediateClose,
          })}
        </animated.div>
      </animated.div>
    </>,
    document.body,
  );
}
