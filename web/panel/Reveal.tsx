// How a freshly shown surface comes in once the window is placed: out of the old shape (the dot's
// circle, or the smaller surface before) when the window grew, else by fading in. Two springs run
// from 0 to 1, p (soft) and q (stiff): with a starting shape the surface is clipped to the old
// shape's insets times 1 - p, its corners moving to its own radius, at opacity q; without one its
// opacity follows p. The ghost of the old shape behind it fades as 1 - q. A surface that stays
// mounted across placements reveals only once.
import { animated, useSpring } from "@react-spring/web";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { isMotionReduced } from "./motion";
import { usePanelStore } from "./panelStore";
import { SOFT_SPRING, STIFF_SPRING } from "./springs";
import { NO_REVEAL } from "./geometry";

export interface RevealProps {
  /** The surface's own corner radius, CSS pixels. */
  radius: number;
  /** Changes whenever mode or surface changes: the ghost is made anew for each. */
  ghostKey: string;
  children: ReactNode;
}

export function Reveal({ radius, ghostKey, children }: RevealProps) {
  const placed = usePanelStore((s) => s.placed);
  const [start, setStart] = useState(NO_REVEAL);
  const revealed = useRef(false);
  const [{ p }, pApi] = useSpring(() => ({ p: 0 }));
  const [{ q }, qApi] = useSpring(() => ({ q: 0 }));

  useEffect(() => {
    if (!placed || revealed.current) return;
    revealed.current = true;
    setStart(usePanelStore.getState().reveal);
    const immediate = isMotionReduced("--vl-motion-unfold");
    pApi.start({ p: 1, config: SOFT_SPRING, immediate });
    qApi.start({ q: 1, config: STIFF_SPRING, immediate });
  }, [placed, pApi, qApi]);

  const clipped = start.top > 0 || start.right > 0 || start.bottom > 0 || start.left > 0;
  const clipPath = p.to((v) => {
    if (!clipped || v >= 0.999) return "none";
    const k = 1 - v;
    const r = start.radius + (radius - start.radius) * v;
    return `inset(${start.top * k}px ${start.right * k}px ${start.bottom * k}px ${start.left * k}px round ${r}px)`;
  });
  const opacity = clipped ? q : p;

  return (
    <>
      <animated.div key={ghostKey} className="vl-panel-ghost" aria-hidden="true" style={{ opacity: q.to((v) => 1 - v) }}>
        <div className="vl-panel-ghost-shape" />
      </animated.div>
      <animated.div className="vl-panel-view" style={{ opacity, clipPath }}>
        {children}
      </animated.div>
    </>
  );
}
