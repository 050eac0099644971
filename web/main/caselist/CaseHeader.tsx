// The task list's head: the case's name (renamed in place), its date line with the open count and
// whether it shows ranked, and the action bar.
import { useStore } from "../data/store";
import { EditableTitle } from "../taskrow/EditableTitle";
import { useInlineEdit } from "../taskrow/useInlineEdit";
import { renameCaseInList } from "./listActions";
import { modifierLabel } from "./listLogic";
import "../ui/button.css";
import "../ui/chip.css";
import "../ui/field.css";
import "../ui/surface.css";

export interface CaseHeaderProps {
  caseId: string;
  date: string;
  openCount: number;
  ranked: boolean;
  moreOpen: boolean;
  onRank(): void;
  onNewTask(): void;
  onNewSection(): void;
  onToggleMore(): void;
  onKeepAll(): void;
}

const MODIFIER = modifierLabel(typeof navigator === "undefined" ? "" : navigator.platform || navigator.userAgent);

function Keys({ keys }: { keys: string[] }) {
  return (
    <span className="vl-actionbar-keys" aria-hidden="true">
      {keys.map((k) => (
        <kbd key={k}>{k}</kbd>
      ))}
    </span>
  );
}

export function CaseHeader({ caseId, date, openCount, ranked, moreOpen, onRank, onNewTask, onNewSection, onToggleMore, onKeepAll }: CaseHeaderProps) {
  const name = useStore((s) => s.cases.find((c) => c.id === caseId)?.name);
  const rename = useInlineEdit((typed) => void renameCaseInList(caseId, typed));
  return (
    <header className="vl-caselist-head">
      <h1 className="vl-caselist-name">
        {name === undefined ? (
          <span className="vl-caselist-name-btn">…</span>
        ) : (
          <EditableTitle
            edit={rename}
            text={name}
            label="Case name"
            lineClass="vl-caselist-name-btn"
            editorClass="vl-field vl-caselist-name-edit"
            caret="all"
            title="Click to rename this case"
          />
        )}
      </h1>
      <p className="vl-caselist-meta">
        {`${date} · ${openCount} open · `}
        <span className="vl-chip vl-chip-meta">{ranked ? "ranked" : "your order"}</span>
      </p>
      <div className="vl-actionbar" role="toolbar" aria-label="List actions">
        <button
          type="button"
          className="vl-pill vl-actionbar-btn"
          aria-pressed={ranked}
          title="Re-sort by priority. Press again to put your order back."
          onClick={onRank}
        >
          <span aria-hidden="true">⇅</span> {ranked ? "Ranked" : "Rank"} <Keys keys={[MODIFIER, "⇧", "S"]} />
        </button>
        <button type="button" className="vl-pill vl-actionbar-btn" onClick={onNewTask}>
          + Task <Keys keys={[MODIFIER, "N"]} />
        </button>
        <button type="button" className="vl-pill vl-actionbar-btn" onClick={onNewSection}>
          + Section <Keys keys={[MODIFIER, "⇧", "N"]} />
        </button>
        <span className="vl-actionbar-more">
          <button
            type="button"
            className="vl-pill vl-actionbar-btn"
            aria-label="More actions"
            aria-expanded={moreOpen}
            onClick={(e) => {
              e.stopPropagation();
              onToggleMore();
            }}
          >
            ⋯
          </button>
          {moreOpen ? (
            <span className="vl-surface vl-surface-menu vl-actionbar-menu" role="menu">
              <button type="button" role="menuitem" className="vl-menu-item" onClick={onKeepAll}>
                Keep all pending
              </button>
            </span>
          ) : null}
        </span>
      </div>
    </header>
  );
}
