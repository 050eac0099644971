// The panel's spring presets. The page's own springs (react-spring) stop at their target without
// overshoot (`clamp`); the back end's window tweens take mass, tension and friction and ignore
// `clamp`.

export interface PanelSpring {
  mass: number;
  tension: number;
  friction: number;
  clamp: true;
}

export const SOFT_SPRING: PanelSpring = { mass: 0.7, tension: 340, friction: 30, clamp: true };
export const STIFF_SPRING: PanelSpring = { mass: 0.7, tension: 550, friction: 39, clamp: true };
export const DOT_SPRING: PanelSpring = { mass: 0.7, tension: 340, friction: 26, clamp: true };
