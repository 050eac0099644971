// The panel at rest: a small dot in a 28-pixel hit area. Pointing at it (or focusing or clicking
// it) opens the rail; it grows in once the window is placed. It cannot be dragged.
import { animated, useSpring } from "@react-spring/web";
import { useEffect } from "react";
import { isMotionReduced } from "./motion";
import { usePanelStore } from "./panelStore";
import { DOT_SPRING } from "./springs";

export interface PointerIntent {
  /** The pointer or focus arrived: cancels a pending leave and gives "hover". */
  hover(): void;
  /** The pointer or focus left: "unhover" follows unless it comes back. */
  leave(): void;
}

export function Dot({ hover, leave }: PointerIntent) {
  const placed = usePanelStore((s) => s.placed);
  const [style, api] = useSpring(() => ({ opacity: 0, scale: 0.34 }));
  useEffect(() => {
    if (placed) api.start({ opacity: 1, scale: 1, config: DOT_SPRING, immediate: isMotionReduced("--vl-motion-enter") });
  }, [placed, api]);
  return (
    <button
      type="button"
      className="vl-panel-dot-hit"
      aria-label="Yoxel"
      onPointerEnter={hover}
      onFocus={hover}
      onClick={hover}
      onPointerLeave={leave}
      onBlur={leave}
    >
      <animated.span className="vl-panel-dot" style={style} />
    </button>
  );
}
