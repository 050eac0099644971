// The wrapper of the destination area: content shown under a destination key for the first time in
// this launch rises 18 px into place while it fades in; a key seen before, or reduced motion,
// shows at once.
import { animated, useSpring } from "@react-spring/web";
import { useLayoutEffect, type ReactNode } from "react";
import { useServices } from "../services/pageServices";

export const ENTRANCE_RISE_PX = 18;
const SPRING = { mass: 1, tension: 170, friction: 26 };

/** Which destinations have shown in this launch: kept with the page, among its services, not with the root. */
export interface ShownDestinations {
  /** True the first time `viewKey` shows in this launch, false ever after. */
  firstShowing(viewKey: string): boolean;
}

declare module "../services/pageServices" {
  interface PageServices {
    shownDestinations: ShownDestinations;
  }
}

export function createShownDestinations(): ShownDestinations {
  const shown = new Set<string>();
  return {
    firstShowing(viewKey) {
      if (shown.has(viewKey)) return false;
      shown.add(viewKey);
      return true;
    },
  };
}

/** Reduced motion switches the origin morph off, and with it this entrance. */
function motionOff(): boolean {
  return getComputedStyle(document.documentElement).getPropertyValue("--vl-motion-origin-morph-enabled").trim() === "0";
}

export function DestinationEntrance({ viewKey, children }: { viewKey: string; children: ReactNode }) {
  const { shownDestinations } = useServices();
  const [style, api] = useSpring(() => ({ progress: 1 }));

  useLayoutEffect(() => {
    api.stop();
    const first = shownDestinations.firstShowing(viewKey);
    if (!first || motionOff()) {
      api.set({ progress: 1 });
      return;
    }
    api.set({ progress: 0 });
    void api.start({ progress: 1, config: SPRING });
  }, [viewKey, api, shownDestinations]);

  return (
    <animated.div
      className="vl-classic-destination-entrance"
      data-view-key={viewKey}
      style={{ opacity: style.progress, top: style.progress.to((p) => `${(1 - p) * ENTRANCE_RISE_PX}px`) }}
    >
      {children}
    </animated.div>
  );
}
