import { animated, useSpring } from "@react-spring/web";

/** The panel's card until its views exist; pressing it drags the window. */
export function PanelPlaceholder({ onDragStart }: { onDragStart: () => void }) {
  const appear = useSpring({ from: { opacity: 0, y: 8 }, to: { opacity: 1, y: 0 } });
  return (
    <animated.div
      className="vl-panel-card"
      style={appear}
      onMouseDown={(event) => {
        if (event.button === 0) onDragStart();
      }}
    >
      <strong>Yoxel</strong>
      <div>The panel is not built yet.</div>
    </animated.div>
  );
}
