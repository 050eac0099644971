// The origin morph's rules, apart from the DOM: its phases, where each profile comes to rest, and
// what the surface looks like at a given progress (0 at the anchor, 1 in place).

export type MorphProfile = "classic-task" | "classic-project" | "golden-detail" | "calendar-more";
export type MorphPhase = "closed" | "measuring" | "opening" | "open" | "closing";
export type MorphActivation = "keyboard" | "pointer";

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface Size {
  width: number;
  height: number;
}

/** The phase and the key the surface shows; the key is kept while it closes, so its content stays readable. */
export interface MorphState<K> {
  phase: MorphPhase;
  key: K | null;
}

export type MorphEvent<K> =
  | { type: "open"; key: K }
  | { type: "measured" }
  | { type: "settled-open" }
  | { type: "close" }
  | { type: "close-immediately" }
  | { type: "settled-closed" };

export const MORPH_CLOSED: MorphState<never> = { phase: "closed", key: null };

export function morphReducer<K>(state: MorphState<K>, event: MorphEvent<K>): MorphState<K> {
  switch (event.type) {
    case "open": {
      const phase = state.phase === "closed" ? "measuring" : state.phase === "closing" ? "opening" : state.phase;
      return { phase, key: event.key };
    }
    case "measured":
      return state.phase === "measuring" ? { ...state, phase: "opening" } : state;
    case "settled-open":
      return state.phase === "opening" ? { ...state, phase: "open" } : state;
    case "close":
      return state.phase === "closed" ? state : { ...state, phase: "closing" };
    case "close-immediately":
    case "settled-closed":
      return { phase: "closed", key: null };
  }
}

export interface ProfileRules {
  /** Progress after which the content fades in. */
  fadeAfter: number;
  /** Corner radius in place, px. */
  radius: number;
  /** Whether the content keeps its final size while the shell grows (no reflow). */
  fixedContent: boolean;
  backdrop: boolean;
}

export const PROFILES: Readonly<Record<MorphProfile, ProfileRules>> = {
  "classic-task": { fadeAfter: 0.64, radius: 12, fixedContent: false, backdrop: true },
  "classic-project": { fadeAfter: 0.5, radius: 0, fixedContent: true, backdrop: false },
  "golden-detail": { fadeAfter: 0.58, radius: 0, fixedContent: true, backdrop: false },
  "calendar-more": { fadeAfter: 0.46, radius: 8, fixedContent: false, backdrop: false },
};

const SHEET_MAX = 377;
const MARGIN = 8;

/**
 * Where the surface comes to rest, in page units. `win` is the window's size in page units,
 * `measured` the content's natural size, `anchor` the opening element's rectangle and
 * `destination` the element a project sheet covers.
 */
export function finalRect(profile: MorphProfile, win: Size, measured: Size, anchor: Rect, destination: Rect | null): Rect {
  const { width: W, height: H } = win;
  switch (profile) {
    case "classic-task":
      return {
        x: Math.max(0, (W - measured.width) / 2),
        y: Math.max(0, (H - measured.height) / 2),
        width: measured.width,
        height: measured.height,
      };
    case "classic-project": {
      const width = Math.min(SHEET_MAX, 0.89 * W);
      if (destination) return { x: destination.x + destination.width - width, y: destination.y, width, height: destination.height };
      return { x: W - width, y: 0, width, height: H };
    }
    case "golden-detail": {
      const width = Math.min(SHEET_MAX, W * (W >= 1597 ? 1 : 0.89));
      return { x: W - width, y: 0, width, height: H };
    }
    case "calendar-more": {
      const width = Math.min(measured.width, W - 2 * MARGIN);
      const height = Math.min(measured.height, H - 2 * MARGIN);
      const x = Math.max(MARGIN, Math.min(anchor.x, W - MARGIN - width));
      const below = anchor.y + anchor.height;
      const y = below + height <= H - MARGIN ? below : Math.max(MARGIN, anchor.y - height);
      return { x, y, width, height };
    }
  }
}

/**
 * Whether the surface takes the focus once open: "first-item" for the calendar's list (its first
 * enabled entry), else true or false by the window's width (page units) and how it was opened.
 */
export function focusRule(profile: MorphProfile, windowWidth: number, activation: MorphActivation): boolean | "first-item" {
  const keyboard = activation === "keyboard";
  switch (profile) {
    case "classic-task":
      return true;
    case "classic-project":
      return windowWidth < 987 || keyboard;
    case "golden-detail":
      return windowWidth < 1597 || keyboard;
    case "calendar-more":
      return "first-item";
  }
}

const clamp01 = (p: number) => Math.min(1, Math.max(0, p));

/** The shell's rectangle and corner radius at progress `p` on the way from `start` to `final`. */
export function shellFrame(start: Rect, final: Rect, p: number, finalRadius: number): Rect & { radius: number } {
  const q = clamp01(p);
  const mix = (a: number, b: number) => a + (b - a) * q;
  return {
    x: mix(start.x, final.x),
    y: mix(start.y, final.y),
    width: mix(start.width, final.width),
    height: mix(start.height, final.height),
    radius: (1 - q) * 999 + q * finalRadius,
  };
}

/** The content's opacity: hidden while measuring, then fading in over the last part of the way. */
export function contentOpacity(p: number, fadeAfter: number, phase: MorphPhase): number {
  if (phase === "measuring") return 0;
  const q = clamp01(p);
  if (fadeAfter >= 1) return q >= 1 ? 1 : 0;
  return clamp01((q - fadeAfter) / (1 - fadeAfter));
}

/** Whether a rectangle has a size and lies at least partly inside the window. */
export function isVisibleIn(rect: Rect, win: Size): boolean {
  return rect.width > 0 && rect.height > 0 && rect.x < win.width && rect.x + rect.width > 0 && rect.y < win.height && rect.y + rect.height > 0;
}

/**
 * Where a closing surface shrinks to: the anchor while it is visible, else the close control,
 * else the final place, else the anchor's remembered rectangle.
 */
export function returnRect(anchorNow: Rect | null, closeControl: Rect | null, final: Rect | null, remembered: Rect, win: Size): Rect {
  if (anchorNow && isVisibleIn(anchorNow, win)) return anchorNow;
  return closeControl ?? final ?? remembered;
}

export const sameRect = (a: Rect | null, b: Rect | null): boolean =>
  a === b || (a !== null && b !== null && a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height);
