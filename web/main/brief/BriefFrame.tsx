// The frame both Briefs share (the classic Brief and the golden login briefing): a scrim over the
// window that closes on a press of its own, and the modal card named "Login briefing" that keeps the
// focus inside, where any press or focus is attention that holds the countdown.
import { useRef, type ReactNode } from "react";
import { useFocusTrap } from "../ui/useFocusTrap";

export interface BriefFrameProps {
  scrimClass: string;
  cardClass: string;
  closing: boolean;
  close: () => void;
  hold: () => void;
  children: ReactNode;
}

export function BriefFrame({ scrimClass, cardClass, closing, close, hold, children }: BriefFrameProps) {
  const card = useRef<HTMLDivElement>(null);
  useFocusTrap(card, { initial: "container" });
  return (
    <div
      className={`${scrimClass}${closing ? " is-closing" : ""}`}
      onPointerDown={(event) => {
        if (event.target === event.currentTarget) close();
      }}
    >
      <div
        ref={card}
        className={cardClass}
        role="dialog"
        aria-modal="true"
        aria-label="Login briefing"
        onPointerDown={hold}
        // The card takes the focus itself when it opens; only focus reaching something inside it
        // (the user tabbing or clicking) is attention. Holding on the opening focus would stop every
        // countdown before it began.
        onFocus={(event) => {
          if (event.target !== event.currentTarget) hold();
        }}
      >
        {children}
      </div>
    </div>
  );
}
