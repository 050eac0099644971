// One built-in entry of the sidebar (Brief, Snoozed, Completed, …): a glyph tile, its name and a
// count when there is one.
import type { KeyboardEvent, ReactNode } from "react";

export interface SidebarBuiltinItemProps {
  name: string;
  /** The entry's accent class (vl-side-brief, …), or none. */
  accent?: string;
  glyph: ReactNode;
  count?: number;
  active?: boolean;
  tooltip?: string;
  onActivate: () => void;
}

export function SidebarBuiltinItem({ name, accent, glyph, count = 0, active = false, tooltip, onActivate }: SidebarBuiltinItemProps) {
  const classes = ["vl-side-item", "vl-side-builtin", accent, active ? "vl-side-active" : ""].filter(Boolean).join(" ");
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.target !== event.currentTarget || (event.key !== "Enter" && event.key !== " ")) return;
    event.preventDefault();
    onActivate();
  };
  return (
    <div
      className={classes}
      role="button"
      tabIndex={0}
      aria-current={active ? "page" : undefined}
      title={tooltip}
      onClick={onActivate}
      onKeyDown={onKeyDown}
    >
      <span className="vl-side-glyph">{glyph}</span>
      <span className="vl-side-name">{name}</span>
      {count !== 0 ? <span className="vl-side-count">{count}</span> : null}
    </div>
  );
}
