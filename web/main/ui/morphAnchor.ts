// Where a surface opened by a gesture grows from: the opening element's box in unzoomed page units,
// the element itself, and whether the keyboard or the pointer opened it.
export interface MorphAnchor {
  rect: { x: number; y: number; width: number; height: number };
  element: Element | null;
  activation: "keyboard" | "pointer";
}
