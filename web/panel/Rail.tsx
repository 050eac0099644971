// The dot opened into three buttons: the brief, a note, and speaking a note. Pointing away closes it
// again (see PanelRoot); its buttons come in one after the other once the window is placed. A press
// beside the buttons drags the panel.
import { animated, useTrail } from "@react-spring/web";
import { useEffect, type ReactNode } from "react";
import type { PanelZone } from "../shared/panel/protocol";
import type { PointerIntent } from "./Dot";
import { isMotionReduced } from "./motion";
import { isDragPress, usePanelPage } from "./pageContext";
import { usePanelStore } from "./panelStore";
import { SOFT_SPRING } from "./springs";

const icon = (children: ReactNode) => (
  <svg width="16" height="16" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
    {children}
  </svg>
);

export type RailButton = "brief" | "note" | "mic";

const BUTTONS: ReadonlyArray<{ name: RailButton; label: string; icon: ReactNode }> = [
  { name: "brief", label: "Your brief", icon: icon(<path d="M3 4h10M3 8h10M3 12h7" />) },
  { name: "note", label: "Write a note", icon: icon(<path d="M10.5 2.5l3 3L6 13H3v-3z M9 4l3 3" />) },
  {
    name: "mic",
    label: "Speak a note",
    icon: icon(<path d="M8 2a2 2 0 0 1 2 2v4a2 2 0 0 1-4 0V4a2 2 0 0 1 2-2z M4 7.5a4 4 0 0 0 8 0 M8 11.5V14" />),
  },
];

export interface RailProps extends PointerIntent {
  zone: PanelZone;
  onButton(name: RailButton): void;
}

export function Rail({ zone, hover, leave, onButton }: RailProps) {
  const placed = usePanelStore((s) => s.placed);
  const { drag } = usePanelPage();
  const [trail, api] = useTrail(BUTTONS.length, () => ({ opacity: 0, scale: 0.9 }));
  useEffect(() => {
    if (placed) api.start({ opacity: 1, scale: 1, config: SOFT_SPRING, immediate: isMotionReduced("--vl-motion-unfold") });
  }, [placed, api]);
  const vertical = zone === "left" || zone === "right";
  return (
    <div
      role="toolbar"
      aria-label="Yoxel"
      aria-orientation={vertical ? "vertical" : "horizontal"}
      className={`vl-panel-rail ${vertical ? "is-vertical" : "is-horizontal"}`}
      onPointerEnter={hover}
      onPointerLeave={leave}
      onMouseDown={(event) => {
        if (isDragPress(event)) drag.begin();
      }}
    >
      {trail.map((style, i) => {
        const button = BUTTONS[i];
        return (
          <animated.button
            key={button.name}
            type="button"
            className="vl-panel-rail-btn"
            aria-label={button.label}
            title={button.label}
            style={style}
            onClick={() => onButton(button.name)}
          >
            {button.icon}
          </animated.button>
        );
      })}
    </div>
  );
}
