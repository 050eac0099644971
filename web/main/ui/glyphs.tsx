// The sidebar's line drawings, on a 16-unit square in the current text colour and hidden from
// assistive technology: 14 px, stroke 1.5, except the star (12 px, filled) and the sun (13 px,
// stroke 1.6).
import type { ReactNode } from "react";

function Glyph({ size = 14, stroke = 1.5, children }: { size?: number; stroke?: number; children: ReactNode }) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 16 16"
      fill="none"
      stroke="currentColor"
      strokeWidth={stroke}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {children}
    </svg>
  );
}

/** Snoozed. */
export const ClockGlyph = () => (
  <Glyph>
    <circle cx="8" cy="8" r="6.25" />
    <path d="M8 4.5V8l2.5 1.5" />
  </Glyph>
);

/** Completed. */
export const TickCircleGlyph = () => (
  <Glyph>
    <circle cx="8" cy="8" r="6.25" />
    <path d="M5.25 8.25l1.9 1.9 3.6-3.9" />
  </Glyph>
);

/** The active case's mark. */
export const StarGlyph = () => (
  <svg width={12} height={12} viewBox="0 0 16 16" fill="currentColor" aria-hidden="true" focusable="false">
    <path d="M8 1.2l2 4.3 4.7.5-3.5 3.2 1 4.6L8 11.5l-4.2 2.3 1-4.6L1.3 6l4.7-.5z" />
  </svg>
);

/** Recently Added. */
export const TrayGlyph = () => (
  <Glyph>
    <path d="M2 9.5l1.8-5.5h8.4L14 9.5V13H2z" />
    <path d="M2 9.5h3.5l1 1.75h3l1-1.75H14" />
  </Glyph>
);

/** Calendar. */
export const CalendarGlyph = () => (
  <Glyph>
    <rect x="2.25" y="3.25" width="11.5" height="10.5" rx="1.5" />
    <path d="M2.25 6.75h11.5M5.5 1.75v3M10.5 1.75v3" />
  </Glyph>
);

/** Stats. */
export const BarsGlyph = () => (
  <Glyph>
    <path d="M2 14h12M4.5 11.5V8M8 11.5V4M11.5 11.5V6.5" />
  </Glyph>
);

/** The Brief. */
export const SunGlyph = () => (
  <Glyph size={13} stroke={1.6}>
    <circle cx="8" cy="8" r="2.75" />
    <path d="M8 1.25v1.5M8 13.25v1.5M1.25 8h1.5M13.25 8h1.5M3.2 3.2l1.1 1.1M11.7 11.7l1.1 1.1M3.2 12.8l1.1-1.1M11.7 4.3l1.1-1.1" />
  </Glyph>
);

// The task row's two symbols that the program's type faces lack ("ⓘ" and "＋"), drawn the same
// way at 12 px; the buttons carry their names.

/** Task settings: an "i" in a circle. */
export const InfoGlyph = () => (
  <Glyph size={12}>
    <circle cx="8" cy="8" r="6.25" />
    <path d="M8 7.25v4M8 4.75v.01" />
  </Glyph>
);

/** Add a subtask: a plus. */
export const PlusGlyph = () => (
  <Glyph size={12}>
    <path d="M8 3v10M3 8h10" />
  </Glyph>
);
