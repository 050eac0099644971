// Whether a dragleave heard on an element means the drag left it. This web view sends dragleave
// without a relatedTarget, also when the pointer only moved from one child of the element to
// another (a row's padding onto its title): taken as leaving, that move would drop the row's drop
// marker or stop edge scrolling while the pointer is still over the element. Where the event names
// the element entered, that decides; otherwise the pointer's point against the element's box does.
import { pageScale, toPageUnits } from "./pageScale";

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Whether a point (page units) lies outside a box (page units); the right and bottom edges are outside. */
export function outsideBox(x: number, y: number, box: Box): boolean {
  return x < box.left || x >= box.right || y < box.top || y >= box.bottom;
}

/** Whether the dragleave `event` (heard on `element`, its point in window pixels) left the element. */
export function leftElement(
  event: { clientX: number; clientY: number; relatedTarget: EventTarget | null },
  element: Element,
  scale: number = pageScale(),
): boolean {
  if (event.relatedTarget instanceof Node) return !element.contains(event.relatedTarget);
  return outsideBox(toPageUnits(event.clientX, scale), toPageUnits(event.clientY, scale), element.getBoundingClientRect());
}
