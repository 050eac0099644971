// Keeps keyboard focus inside a modal dialog while it is shown, and gives it back afterwards.
import { useEffect, useRef, type RefObject } from "react";

export type FocusTarget = "first" | "container" | { selector: string };

export interface FocusTrapOptions {
  initial?: FocusTarget;
  onEscape?: () => void;
  /** When this changes after the first drawing and focus is outside, focus the initial target again. */
  refocusKey?: unknown;
}

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/** The focusable elements inside `container`, leaving out hidden ones and aria-hidden subtrees. */
export function focusableIn(container: HTMLElement): HTMLElement[] {
  return [...container.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (el) => !el.closest("[hidden]") && !el.closest('[aria-hidden="true"]'),
  );
}

function focusInitial(container: HTMLElement, initial: FocusTarget): void {
  let target: HTMLElement | null = null;
  if (typeof initial === "object") {
    target = [...container.querySelectorAll<HTMLElement>(initial.selector)].find((el) => !(el as HTMLButtonElement).disabled) ?? null;
  }
  if (!target && initial !== "container") target = focusableIn(container)[0] ?? null;
  if (!target) {
    if (!container.hasAttribute("tabindex")) container.setAttribute("tabindex", "-1");
    target = container;
  }
  target.focus({ preventScroll: true });
}

export function useFocusTrap(container: RefObject<HTMLElement | null>, options: FocusTrapOptions = {}): void {
  const { initial = "first", refocusKey } = options;
  const onEscape = useRef(options.onEscape);
  onEscape.current = options.onEscape;
  const firstDraw = useRef(true);

  useEffect(() => {
    const box = container.current;
    if (!box) return;
    const before = document.activeElement as HTMLElement | null;
    focusInitial(box, initial);
    const onKey = (event: KeyboardEvent) => {
      const active = document.activeElement as HTMLElement | null;
      const otherDialog = active?.closest('[aria-modal="true"]');
      if (otherDialog && otherDialog !== box && !box.contains(otherDialog)) return;
      if (event.key === "Escape" && onEscape.current) {
        event.preventDefault();
        event.stopPropagation();
        onEscape.current();
        return;
      }
      if (event.key !== "Tab") return;
      event.preventDefault();
      const items = focusableIn(box);
      if (items.length === 0) {
        box.focus({ preventScroll: true });
        return;
      }
      const first = items[0];
      const last = items[items.length - 1];
      const inside = active !== null && box.contains(active);
      let next: HTMLElement;
      if (!inside) next = event.shiftKey ? last : first;
      else if (event.shiftKey) next = active === first || active === box ? last : items[Math.max(0, items.indexOf(active!) - 1)];
      else next = active === last ? first : items[items.indexOf(active!) + 1] ?? first;
      next.focus({ preventScroll: true });
    };
    document.addEventListener("keydown", onKey, true);
    return () => {
      document.removeEventListener("keydown", onKey, true);
      if (before && before !== document.body && document.contains(before)) before.focus({ preventScroll: true });
    };
    // The dialog's container and initial target are fixed for its life.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => {
    if (firstDraw.current) {
      firstDraw.current = false;
      return;
    }
    const box = container.current;
    if (box && !box.contains(document.activeElement)) focusInitial(box, initial);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [refocusKey]);
}
