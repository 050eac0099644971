// One case in the sidebar: the star on the active case, its initial, its name (or the rename field)
// and its count of open rows.
import { useEffect, useRef, type KeyboardEvent, type MouseEvent } from "react";
import type { Case } from "../../data/records";
import { StarGlyph } from "../../ui/glyphs";

export interface SidebarCaseItemProps {
  caseRecord: Case;
  count: number;
  selected: boolean;
  active: boolean;
  renaming: boolean;
  onSelect: () => void;
  onStartRename: () => void;
  /** Commits the text (null: cancelled) and ends renaming. */
  onEndRename: (text: string | null) => void;
  /** Opens the case menu at a point in window pixels; null asks for the point below the item. */
  onMenu: (point: { x: number; y: number } | null, item: HTMLElement) => void;
}

/** The first character (code point) of the trimmed name. */
export const monogram = (name: string): string => [...name.trim()][0] ?? "";

export function SidebarCaseItem(props: SidebarCaseItemProps) {
  const { caseRecord, count, selected, active, renaming } = props;
  const item = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLInputElement>(null);
  const cancelled = useRef(false);
  const wasRenaming = useRef(false);

  useEffect(() => {
    if (renaming) {
      cancelled.current = false;
      field.current?.focus();
      field.current?.select();
    } else if (wasRenaming.current) {
      const focused = document.activeElement;
      if (!focused || focused === document.body) item.current?.focus();
    }
    wasRenaming.current = renaming;
  }, [renaming]);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.target !== event.currentTarget) return;
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      props.onSelect();
    } else if (event.key === "F2") {
      event.preventDefault();
      props.onStartRename();
    } else if (event.key === "ContextMenu" || (event.key === "F10" && event.shiftKey)) {
      event.preventDefault();
      props.onMenu(null, event.currentTarget);
    }
  };
  const onClick = (event: MouseEvent<HTMLDivElement>) => {
    const onName = (event.target as Element).closest(".vl-side-name") !== null;
    if (selected && onName) props.onStartRename();
    else props.onSelect();
  };
  const onContextMenu = (event: MouseEvent<HTMLDivElement>) => {
    event.preventDefault();
    props.onMenu({ x: event.clientX, y: event.clientY }, event.currentTarget);
  };

  const classes = `vl-side-item${selected ? " vl-side-active" : ""}`;
  return (
    <div
      ref={item}
      className={classes}
      role="button"
      tabIndex={0}
      aria-current={selected ? "page" : undefined}
      title={caseRecord.name}
      onClick={onClick}
      onKeyDown={onKeyDown}
      onContextMenu={onContextMenu}
    >
      {active ? (
        <span className="vl-side-star" title="Active case - feeds the login briefing">
          <StarGlyph />
        </span>
      ) : null}
      <span className="vl-side-mono">{monogram(caseRecord.name)}</span>
      {renaming ? (
        <input
          ref={field}
          className="vl-side-rename"
          aria-label="Case name"
          defaultValue={caseRecord.name}
          onClick={(event) => event.stopPropagation()}
          onKeyDown={(event) => {
            event.stopPropagation();
            if (event.key === "Enter") {
              event.preventDefault();
              event.currentTarget.blur();
            } else if (event.key === "Escape") {
              event.preventDefault();
              cancelled.current = true;
              props.onEndRename(null);
            }
          }}
          onBlur={(event) => {
            if (!cancelled.current) props.onEndRename(event.currentTarget.value);
          }}
        />
      ) : (
        <span className="vl-side-name">{caseRecord.name}</span>
      )}
      <span className="vl-side-count">{count !== 0 ? count : ""}</span>
    </div>
  );
}
