// The workspace's head: the case's name to edit, the actions with their key hints, the counts and
// the view tabs.
import { useState, type MouseEvent } from "react";
import { renameCaseQuietly } from "../caselist/listActions";
import { modifierLabel } from "../caselist/listLogic";
import { useStore } from "../data/store";
import { leaveOnEnter } from "./textRules";

const MODIFIER = modifierLabel(typeof navigator === "undefined" ? "" : navigator.platform || navigator.userAgent);

export interface WorkspaceHeadProps {
  caseId: string;
  tab: WorkspaceTab;
  setTab: (tab: WorkspaceTab) => void;
  openCount: number;
  doneCount: number;
  onSort: () => void;
  onSection: () => void;
  onTask: (event: MouseEvent<HTMLElement>) => void;
}

/** The workspace's views, one tab each. */
export type WorkspaceTab = "ranked" | "order" | "chat" | "matrix";

const TABS: ReadonlyArray<{ tab: WorkspaceTab; label: string }> = [
  { tab: "ranked", label: "Ranked" },
  { tab: "order", label: "Your order" },
  { tab: "chat", label: "Chat" },
  { tab: "matrix", label: "Matrix" },
];

export function WorkspaceHead(props: WorkspaceHeadProps) {
  const { caseId, tab, setTab, openCount, doneCount, onSort, onSection, onTask } = props;
  const chatCapture = useStore((s) => s.settings.chatCapture);
  const matrixEnabled = useStore((s) => s.settings.matrixEnabled);
  const tabs = TABS.filter((t) => (t.tab === "chat" ? chatCapture : t.tab === "matrix" ? matrixEnabled : true));
  return (
    <header className="g-head">
      <div className="g-head-top">
        <CaseName key={caseId} caseId={caseId} />
        <div className="g-head-actions">
          {tab === "order" ? (
            <button type="button" className="g-btn" onClick={onSort}>
              Sort by priority
            </button>
          ) : null}
          <button type="button" className="g-btn" onClick={onSection}>
            + Section <kbd className="g-kbd">{`${MODIFIER} ⇧ N`}</kbd>
          </button>
          <button type="button" className="g-btn" data-variant="primary" onClick={onTask}>
            + Task <kbd className="g-kbd">{`${MODIFIER} N`}</kbd>
          </button>
        </div>
      </div>
      <p className="g-head-meta">
        <span>{`${openCount} open`}</span>
        <span aria-hidden="true">·</span>
        <span>{`${doneCount} done`}</span>
        <span aria-hidden="true">·</span>
        <span>{tab === "ranked" ? "Ranked live" : "Your order"}</span>
      </p>
      <div className="g-tabs" role="tablist" aria-label="View">
        {tabs.map((t) => (
          <button key={t.tab} type="button" role="tab" className="g-tab" aria-selected={tab === t.tab} onClick={() => setTab(t.tab)}>
            {t.label}
          </button>
        ))}
      </div>
    </header>
  );
}

/** The case's name as an editable title; keyed by the case, so another case starts from its own name. */
function CaseName({ caseId }: { caseId: string }) {
  const name = useStore((s) => s.cases.find((c) => c.id === caseId)?.name);
  const [typed, setTyped] = useState<string | null>(null);
  const leave = () => {
    if (typed === null) return;
    setTyped(null);
    void renameCaseQuietly(caseId, typed);
  };
  return (
    <input
      className="g-head-title"
      aria-label="Case name"
      spellCheck={false}
      value={typed ?? name ?? ""}
      onChange={(e) => setTyped(e.currentTarget.value)}
      onKeyDown={leaveOnEnter}
      onBlur={leave}
    />
  );
}
