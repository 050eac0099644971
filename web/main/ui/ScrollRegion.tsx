// The main window's scrollable container for long content. It scrolls natively, draws its own thin
// scroll bar, pages with the keyboard, and scrolls by itself while a drag nears its top or bottom.
// Its owner may take a `ScrollHandle` to drive that edge scrolling during pointer drags and to
// bring a position into view.
//
//   <ScrollRegion className="vl-rev-main" label="Snoozed" handleRef={handle}>…</ScrollRegion>
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type PointerEvent, type ReactNode, type Ref } from "react";
import { leftElement } from "./dragLeave";
import { pageScale, toPageUnits } from "./pageScale";
import { draggedScrollTop, edgeSpeed, keyScroll, revealTopFor, thumbFor, type Thumb } from "./scrollMath";
import "./scrollRegion.css";

export interface ScrollHandle {
  /** Starts, changes or stops edge scrolling for a pointer at `clientY` (window pixels, as events give it). */
  edgeToward(clientY: number): void;
  stopEdge(): void;
  /** Scrolls so that content offset `y` (page units) sits one third down the port. */
  revealTop(y: number): void;
}

export interface ScrollRegionProps {
  className?: string;
  label: string;
  children?: ReactNode;
  /** Receives the handle when the region mounts and null when it goes away. */
  handleRef?: Ref<ScrollHandle>;
  /** Receives the scrolling element itself (for content that draws only what is in view). */
  portRef?: Ref<HTMLDivElement>;
}

function assignRef<T>(ref: Ref<T> | undefined, value: T | null): void {
  if (typeof ref === "function") ref(value);
  else if (ref) (ref as { current: T | null }).current = value;
}

export function ScrollRegion({ className, label, children, handleRef, portRef }: ScrollRegionProps) {
  const port = useRef<HTMLDivElement>(null);
  const setPort = useCallback(
    (el: HTMLDivElement | null) => {
      port.current = el;
      assignRef(portRef, el);
    },
    [portRef],
  );
  const [thumb, setThumb] = useState<Thumb | null>(null);
  const speed = useRef(0);
  const frame = useRef(0);
  const drag = useRef<{ y: number; top: number } | null>(null);

  const measure = useCallback(() => {
    const el = port.current;
    if (!el) return;
    const next = thumbFor(el.clientHeight, el.scrollHeight, el.scrollTop);
    setThumb((old) => (old?.size === next?.size && old?.offset === next?.offset ? old : next));
  }, []);

  // Size changes of the port or of any of its direct children (the list of children observed is
  // renewed whenever the children change).
  useLayoutEffect(() => {
    const el = port.current;
    if (!el) return;
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const sizes = new ResizeObserver(measure);
    const observeAll = () => {
      sizes.disconnect();
      sizes.observe(el);
      for (const child of el.children) sizes.observe(child);
    };
    observeAll();
    const children = new MutationObserver(() => {
      observeAll();
      measure();
    });
    children.observe(el, { childList: true });
    return () => {
      sizes.disconnect();
      children.disconnect();
    };
  }, [measure]);

  const step = useCallback(() => {
    const el = port.current;
    if (!el || speed.current === 0) {
      frame.current = 0;
      return;
    }
    el.scrollTop += speed.current;
    measure();
    frame.current = requestAnimationFrame(step);
  }, [measure]);

  const edgeToward = useCallback(
    (clientY: number) => {
      const el = port.current;
      if (!el) return;
      const r = el.getBoundingClientRect();
      speed.current = edgeSpeed(toPageUnits(clientY, pageScale()), r.top, r.bottom);
      if (speed.current !== 0 && frame.current === 0) frame.current = requestAnimationFrame(step);
    },
    [step],
  );
  const stopEdge = useCallback(() => {
    speed.current = 0;
  }, []);

  useEffect(() => {
    const handle: ScrollHandle = {
      edgeToward,
      stopEdge,
      revealTop: (y) => {
        const el = port.current;
        if (!el) return;
        el.scrollTop = revealTopFor(y, el.clientHeight);
        measure();
      },
    };
    assignRef(handleRef, handle);
    return () => {
      assignRef(handleRef, null);
      if (frame.current) cancelAnimationFrame(frame.current);
      frame.current = 0;
    };
  }, [handleRef, edgeToward, stopEdge, measure]);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const el = port.current;
    if (!el || event.target !== el) return;
    const scroll = keyScroll(event.key, el.clientHeight);
    if (!scroll) return;
    event.preventDefault();
    if ("by" in scroll) el.scrollBy({ top: scroll.by, behavior: "smooth" });
    else el.scrollTo({ top: scroll.to === "top" ? 0 : el.scrollHeight, behavior: "smooth" });
  };

  const thumbDown = (event: PointerEvent<HTMLDivElement>) => {
    const el = port.current;
    if (!el) return;
    event.preventDefault();
    event.currentTarget.setPointerCapture(event.pointerId);
    drag.current = { y: event.clientY, top: el.scrollTop };
  };
  const thumbMove = (event: PointerEvent<HTMLDivElement>) => {
    const el = port.current;
    if (!el || !drag.current || !thumb) return;
    // Pointer travel is in window pixels; the thumb and the track are drawn in page units.
    const dy = toPageUnits(event.clientY - drag.current.y, pageScale());
    const top = draggedScrollTop(drag.current.top, dy, el.clientHeight, el.scrollHeight, thumb.size);
    if (top !== null) el.scrollTop = top;
  };
  const thumbUp = () => {
    drag.current = null;
  };

  return (
    <div className="vl-scroll">
      <div
        ref={setPort}
        className={className ? `vl-scroll-port ${className}` : "vl-scroll-port"}
        tabIndex={0}
        role="region"
        aria-label={label}
        onScroll={measure}
        onKeyDown={onKeyDown}
        onDragOver={(event) => edgeToward(event.clientY)}
        // The web view gives a move onto another element a dragenter instead of a dragover: without
        // this, a drag leaving the edge onto another row would scroll on until the pointer moved again.
        // A dragenter only changes or stops a scroll under way: a drag that merely passes through
        // the edge, entering elements as it goes, does not start one.
        onDragEnter={(event) => {
          if (speed.current !== 0) edgeToward(event.clientY);
        }}
        onDragLeave={(event) => {
          if (leftElement(event, event.currentTarget)) stopEdge();
        }}
        onDrop={stopEdge}
        onDragEnd={stopEdge}
      >
        {children}
      </div>
      {thumb ? (
        <div className="vl-scroll-rail" aria-hidden="true">
          <div
            className="vl-scroll-thumb"
            style={{ height: thumb.size, transform: `translateY(${thumb.offset}px)` }}
            onPointerDown={thumbDown}
            onPointerMove={thumbMove}
            onPointerUp={thumbUp}
            onPointerCancel={thumbUp}
          />
        </div>
      ) : null}
    </div>
  );
}
