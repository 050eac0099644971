// The brief card: the few tasks that matter now, a line of counts, one-click completion and
// snoozing, the way into the main window and the note pad, and the size sheet. It shows what the
// latest snapshot says and changes nothing itself: every action is an intent to the main window,
// whose next snapshot shows the result.
import { useLayoutEffect, useRef, useState, type Dispatch, type MouseEvent, type ReactNode, type SetStateAction } from "react";
import type { PanelAction, PanelRow, PanelSnapshot } from "../../shared/panel/protocol";
import { sendPanelIntent } from "../../shared/panel/sendIntent";
import { isDragPress, usePanelPage } from "../pageContext";
import type { SurfaceViewProps } from "../surfaceView";
import { usePanelStore } from "../panelStore";
import { FOLLOWING, nextRowFreeze, snapshotAsShown, type RowFreeze } from "./cardRows";
import { SizeSheet } from "./SizeSheet";

export const WHY_DEFAULT = "By urgency";

const slidersIcon = (
  <svg width="16" height="16" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" aria-hidden="true">
    <path d="M2 4.5h12M2 11.5h12" />
    <circle cx="5.5" cy="4.5" r="1.75" fill="var(--vl-panel-surface)" />
    <circle cx="10.5" cy="11.5" r="1.75" fill="var(--vl-panel-surface)" />
  </svg>
);

/**
 * The shown row count, frozen while the card is on screen (see cardRows.ts); answers the function
 * that lets the count grow once. Leaving the card lets the count follow the snapshot again.
 */
function useFrozenRows(rows: number | null): () => void {
  const freeze = useRef<RowFreeze>(FOLLOWING);
  useLayoutEffect(() => {
    const next = nextRowFreeze(freeze.current, rows);
    freeze.current = next;
    if (usePanelStore.getState().shownRows !== next.count) usePanelStore.getState().setShownRows(next.count);
  });
  useLayoutEffect(
    () => () => {
      freeze.current = FOLLOWING;
      const state = usePanelStore.getState();
      state.setShownRows(null);
      state.setSizeSheetOpen(false);
    },
    [],
  );
  return () => {
    freeze.current = { ...freeze.current, mayGrow: true };
  };
}

interface RowsProps {
  rows: PanelRow[];
  actions: PanelAction[];
  setHovered: Dispatch<SetStateAction<string | null>>;
}

function Rows({ rows, actions, setHovered }: RowsProps) {
  return (
    <ul className="vl-panel-rows">
      {rows.map((row) => (
        <li
          key={row.id}
          className={row.done ? "vl-panel-row is-done" : "vl-panel-row"}
          onPointerEnter={() => setHovered(row.id)}
          onPointerLeave={() => setHovered((current) => (current === row.id ? null : current))}
        >
          {actions.includes("tick") && (
            <button
              type="button"
              className="vl-panel-tick"
              data-tick={row.id}
              aria-label={`Complete ${row.title}`}
              onClick={() => sendPanelIntent({ kind: "tick", id: row.id })}
            />
          )}
          {row.time && <span className="vl-panel-time">{row.time}</span>}
          <span className="vl-panel-row-title">{row.title}</span>
          {actions.includes("snooze") && (
            <button
              type="button"
              className="vl-panel-snooze"
              aria-label={`Snooze ${row.title}`}
              onClick={() => sendPanelIntent({ kind: "snooze", id: row.id })}
            >
              later
            </button>
          )}
        </li>
      ))}
    </ul>
  );
}

function FootRow({ left }: { left: ReactNode }) {
  const sheetOpen = usePanelStore((s) => s.sizeSheetOpen);
  return (
    <div className="vl-panel-foot-row">
      <div className="vl-panel-foot-acts">{left}</div>
      <div className="vl-panel-foot-acts">
        <button
          type="button"
          className="vl-panel-gear"
          aria-label="Card size"
          aria-expanded={sheetOpen}
          onClick={() => usePanelStore.getState().setSizeSheetOpen(!sheetOpen)}
        >
          {slidersIcon}
        </button>
        <button type="button" className="vl-panel-x" aria-label="Dismiss the brief" onClick={() => usePanelStore.getState().dispatch("dismiss")}>
          ✕
        </button>
      </div>
    </div>
  );
}

function BriefContent({ snapshot, actions }: { snapshot: PanelSnapshot; actions: PanelAction[] }) {
  const [hovered, setHovered] = useState<string | null>(null);
  const { dateLine, done, total, hidden, rows, empty } = snapshot;
  const reason = rows.find((r) => r.id === hovered)?.reason;
  const begin = () => {
    sendPanelIntent({ kind: "begin" });
    usePanelStore.getState().dispatch("dismiss");
  };
  const note = () => {
    const state = usePanelStore.getState();
    state.setSurface("note");
    state.dispatch("note");
  };
  return (
    <>
      <div className="vl-panel-rule">
        <span className="vl-panel-rule-date">{dateLine}</span>
        <span className="vl-panel-rule-count">
          {`${done} of ${total} done`}
          {hidden > 0 && ` · +${hidden} more`}
        </span>
      </div>
      {rows.length > 0 ? (
        <Rows rows={rows} actions={actions} setHovered={setHovered} />
      ) : (
        <div className="vl-panel-empty">
          <p className="vl-panel-empty-head">{empty.headline}</p>
          <p className="vl-panel-empty-note">{empty.note}</p>
        </div>
      )}
      <div className="vl-panel-foot">
        <FootRow
          left={
            <>
              {actions.includes("begin") && rows.length > 0 && (
                <button type="button" className="vl-panel-begin" onClick={begin}>
                  Begin
                </button>
              )}
              {actions.includes("note") && (
                <button type="button" className="vl-panel-note-btn" onClick={note}>
                  Note
                </button>
              )}
            </>
          }
        />
        <p className="vl-panel-why">{reason || WHY_DEFAULT}</p>
      </div>
    </>
  );
}

export function BriefCard({ active }: SurfaceViewProps) {
  const snapshot = usePanelStore((s) => s.snapshot);
  const actions = usePanelStore((s) => s.config.actions);
  const shownRows = usePanelStore((s) => s.shownRows);
  const { drag } = usePanelPage();
  const allowGrowth = useFrozenRows(snapshot ? snapshot.rows.length : null);

  const press = (event: MouseEvent) => {
    if (event.button !== 0) return;
    usePanelStore.getState().dispatch("click");
    if (isDragPress(event)) drag.begin();
  };

  return (
    <div className={`vl-panel-card${active ? " is-active" : ""}`} onMouseDown={press}>
      {snapshot ? (
        <BriefContent snapshot={snapshotAsShown(snapshot, shownRows)} actions={actions} />
      ) : (
        <>
          <div className="vl-panel-waitbox">
            <p className="vl-panel-waiting">Yoxel is starting…</p>
          </div>
          <div className="vl-panel-foot">
            <FootRow left={null} />
          </div>
        </>
      )}
      <SizeSheet onRowsChanged={allowGrowth} />
    </div>
  );
}
