// The right-click and "more" menu shared by the views: placed at a point, kept inside the window,
// driven by the arrow keys and closed by any action outside it. It is drawn into the page body, so
// no view's clipping or stacking can cut it off.
import { useLayoutEffect, useRef, useState, type KeyboardEvent, type MouseEvent, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { useStore } from "../data/store";
import { placeMenu } from "./menuPlacement";
import { scaleOfUiScale, toWindowPixels } from "./pageScale";
import "./contextMenu.css";

export interface ContextMenuProps {
  /** Where it opens, in window pixels (a pointer event's clientX/clientY). */
  x: number;
  y: number;
  onClose: () => void;
  /** The accessible name. */
  label?: string;
  children: ReactNode;
}

const ENTRY = '[role="menuitem"]:not(:disabled)';

/**
 * The menu's box at its full size. Its opening animation scales it from 97 %, so a box measured
 * while it runs is too small, and a menu placed by it covers the pointer or crosses the margin.
 * Switching the animation off for the measure also starts it afresh once the menu is placed.
 */
function unanimatedBox(box: HTMLElement): DOMRect {
  const animation = box.style.animation;
  box.style.animation = "none";
  const rect = box.getBoundingClientRect();
  box.style.animation = animation;
  return rect;
}

export function ContextMenu({ x, y, onClose, label = "Actions", children }: ContextMenuProps) {
  const menu = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);
  const uiScale = useStore((s) => s.settings.uiScale);
  const close = useRef(onClose);
  close.current = onClose;

  // Placed once its size is known: measured in page units, compared in window pixels, and the
  // result divided by the page scale again (the page is zoomed by it).
  useLayoutEffect(() => {
    const box = menu.current;
    if (!box) return;
    const scale = scaleOfUiScale(uiScale);
    const r = unanimatedBox(box);
    const size = { width: toWindowPixels(r.width, scale), height: toWindowPixels(r.height, scale) };
    setPlace(placeMenu({ x, y }, size, { width: innerWidth, height: innerHeight }, scale));
  }, [x, y, uiScale]);

  // Once placed, the first enabled entry takes the focus; the focus goes back when the menu goes,
  // unless the user has put it somewhere else meanwhile.
  const placed = place !== null;
  useLayoutEffect(() => {
    if (!placed) return;
    const before = document.activeElement as HTMLElement | null;
    const box = menu.current;
    box?.querySelector<HTMLElement>(ENTRY)?.focus({ preventScroll: true });
    return () => {
      // Focus still on an entry of the going menu counts as focus on nothing.
      const now = document.activeElement;
      const lost = !now || now === document.body || (box !== null && box.contains(now));
      if (before && before !== document.body && document.contains(before) && lost) {
        before.focus({ preventScroll: true });
      }
    };
  }, [placed]);

  // Any press or scroll outside it, a window resize or Escape anywhere closes it.
  useLayoutEffect(() => {
    const outside = (event: Event) => {
      if (!(event.target instanceof Node) || !menu.current?.contains(event.target)) close.current();
    };
    const resize = () => close.current();
    const escape = (event: globalThis.KeyboardEvent) => {
      if (event.key === "Escape") close.current();
    };
    document.addEventListener("pointerdown", outside, true);
    document.addEventListener("scroll", outside, true);
    document.addEventListener("keydown", escape);
    window.addEventListener("resize", resize);
    return () => {
      document.removeEventListener("pointerdown", outside, true);
      document.removeEventListener("scroll", outside, true);
      document.removeEventListener("keydown", escape);
      window.removeEventListener("resize", resize);
    };
  }, []);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const entries = [...(menu.current?.querySelectorAll<HTMLElement>(ENTRY) ?? [])];
    if (event.key === "Tab") {
      event.preventDefault();
      onClose();
      return;
    }
    if (entries.length === 0) return;
    const at = entries.indexOf(document.activeElement as HTMLElement);
    let next: number;
    if (event.key === "ArrowDown") next = at < 0 || at === entries.length - 1 ? 0 : at + 1;
    else if (event.key === "ArrowUp") next = at <= 0 ? entries.length - 1 : at - 1;
    else if (event.key === "Home") next = 0;
    else if (event.key === "End") next = entries.length - 1;
    else return;
    event.preventDefault();
    entries[next].focus({ preventScroll: true });
  };

  return createPortal(
    <div
      ref={menu}
      className="vl-ctx"
      role="menu"
      aria-orientation="vertical"
      aria-label={label}
      style={place ? { left: place.left, top: place.top } : { left: 0, top: 0, visibility: "hidden" }}
      onKeyDown={onKeyDown}
      onContextMenu={(event) => event.preventDefault()}
    >
      {children}
    </div>,
    document.body,
  );
}

export interface MenuItemProps {
  /** Gets the click, so an entry can open a surface anchored at itself (detail 0: from the keyboard). */
  onSelect: (event: MouseEvent<HTMLButtonElement>) => void;
  children: ReactNode;
  /** A second, smaller line under the main one. */
  detail?: ReactNode;
  danger?: boolean;
  disabled?: boolean;
}

/** One entry of a `ContextMenu`. */
export function MenuItem({ onSelect, children, detail, danger = false, disabled = false }: MenuItemProps) {
  const stacked = detail !== undefined;
  const classes = ["vl-menu-item", danger ? "vl-menu-danger" : "", stacked ? "vl-menu-stacked" : ""].filter(Boolean).join(" ");
  return (
    <button type="button" role="menuitem" className={classes} disabled={disabled} onClick={onSelect}>
      {stacked ? (
        <>
          <span className="vl-menu-main">{children}</span>
          <span className="vl-menu-sub">{detail}</span>
        </>
      ) : (
        children
      )}
    </button>
  );
}

/** A separator line between groups of entries. */
export function MenuRule() {
  return <div className="vl-menu-rule" role="separator" />;
}
