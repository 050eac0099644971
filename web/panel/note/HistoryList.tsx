// History: deleted notes and captures that could not be filed, newest first, each with its words,
// so nothing typed or said is lost.
import type { HistoryItem } from "../../shared/panel/protocol";
import { sendPanelIntent } from "../../shared/panel/sendIntent";
import { historyTimeText } from "./historyTime";

export interface HistoryListProps {
  items: HistoryItem[];
  copied: string | null;
  onCopy(item: HistoryItem): void;
  onRestore(item: HistoryItem): void;
}

export function HistoryList({ items, copied, onCopy, onRestore }: HistoryListProps) {
  if (items.length === 0) {
    return (
      <div className="vl-note-history is-empty">
        <p className="vl-note-history-none">Nothing lost. Deleted notes and captures that failed appear here.</p>
      </div>
    );
  }
  return (
    <ul className="vl-note-history">
      {items.map((item) => {
        const deleted = item.kind === "deleted";
        return (
          <li key={`${item.kind}:${item.id}`} className="vl-note-past">
            <div className="vl-note-past-head">
              <span className={`vl-note-past-tag ${deleted ? "is-deleted" : "is-recovered"}`}>{deleted ? "Deleted" : "Failed"}</span>
              <span className="vl-note-past-label">{item.label}</span>
              <time className="vl-note-past-when" dateTime={item.at}>
                {historyTimeText(item.at)}
              </time>
            </div>
            <p className="vl-note-past-text">{item.text}</p>
            <div className="vl-note-past-acts">
              <button type="button" className="vl-note-past-btn" onClick={() => onCopy(item)}>
                {copied === item.id ? "Copied" : "Copy"}
              </button>
              <button type="button" className="vl-note-past-btn" onClick={() => onRestore(item)}>
                {deleted ? "Restore" : "Open as a note"}
              </button>
              {!deleted && (
                <button
                  type="button"
                  className="vl-note-past-btn is-quiet"
                  onClick={() => sendPanelIntent({ kind: "history-forget", id: item.id })}
                >
                  Dismiss
                </button>
              )}
            </div>
          </li>
        );
      })}
    </ul>
  );
}
