// The classic layout's sidebar: the word mark, the cases (select, rename, their menu), "+ New case"
// and the built-in destinations with their counts.
import { useEffect, useMemo, useState } from "react";
import { CaseKeepPrivateItem } from "../../cases/CaseKeepPrivateItem";
import { addCase, deleteCaseAndMoveTasks, isOwnerAccount, makeCaseActive, reloadCases, renameCaseTo } from "../../cases/caseActions";
import { DEFAULT_CASE_ID, type Case } from "../../data/records";
import { useStore, type Selection } from "../../data/store";
import { ContextMenu, MenuItem } from "../../ui/ContextMenu";
import { BarsGlyph, CalendarGlyph, ClockGlyph, SunGlyph, TickCircleGlyph, TrayGlyph } from "../../ui/glyphs";
import { pointBelowCentre, scaleOfUiScale } from "../../ui/pageScale";
import { SidebarBuiltinItem } from "./SidebarBuiltinItem";
import { SidebarCaseItem } from "./SidebarCaseItem";
import { sidebarCounts } from "./sidebarCounts";
import "./sidebar.css";

const logFailure = (what: string) => (error: unknown) => console.error(`sidebar: could not ${what}`, error);

export function ClassicSidebar() {
  const cases = useStore((s) => s.cases);
  const tasks = useStore((s) => s.tasks);
  const selection = useStore((s) => s.selection);
  const activeCaseId = useStore((s) => s.settings.activeCaseId);
  const uiScale = useStore((s) => s.settings.uiScale);
  const setSelection = useStore((s) => s.setSelection);
  const setBriefingOpen = useStore((s) => s.setBriefingOpen);
  const [renamingId, setRenamingId] = useState<string | null>(null);
  const [menu, setMenu] = useState<{ caseRecord: Case; x: number; y: number } | null>(null);
  const [showStats, setShowStats] = useState(false);
  const counts = useMemo(() => sidebarCounts(tasks, activeCaseId), [tasks, activeCaseId]);

  useEffect(() => {
    let live = true;
    isOwnerAccount()
      .then((owner) => live && setShowStats(owner))
      .catch(logFailure("read the account"));
    return () => {
      live = false;
    };
  }, []);

  const closeMenu = () => setMenu(null);
  const select = (next: Selection) => setSelection(next);
  const isSelected = (kind: Selection["kind"]) => selection.kind === kind;
  const endRename = (id: string, text: string | null) => {
    setRenamingId(null);
    if (text !== null) renameCaseTo(id, text).catch(logFailure("rename the case"));
  };
  const newCase = () => {
    addCase()
      .then((created) => setRenamingId(created.id))
      .catch(logFailure("add a case"));
  };

  return (
    <aside className="vl-sidebar" onClick={closeMenu}>
      <div className="vl-wordmark">Yoxel</div>
      <nav className="vl-side-cases" aria-label="Cases">
        {cases.map((c) => (
          <SidebarCaseItem
            key={c.id}
            caseRecord={c}
            count={counts.byCase.get(c.id) ?? 0}
            selected={selection.kind === "case" && selection.id === c.id}
            active={c.id === activeCaseId}
            renaming={renamingId === c.id}
            onSelect={() => select({ kind: "case", id: c.id })}
            onStartRename={() => setRenamingId(c.id)}
            onEndRename={(text) => endRename(c.id, text)}
            onMenu={(point, item) => setMenu({ caseRecord: c, ...(point ?? pointBelowCentre(item, scaleOfUiScale(uiScale))) })}
          />
        ))}
      </nav>
      <button type="button" className="vl-side-new" onClick={newCase}>
        + New case
      </button>
      <div className="vl-side-divider" role="separator" />
      <SidebarBuiltinItem name="Brief" accent="vl-side-brief" glyph={<SunGlyph />} count={counts.brief} onActivate={() => setBriefingOpen(true)} />
      <SidebarBuiltinItem
        name="Snoozed"
        accent="vl-side-snoozed"
        glyph={<ClockGlyph />}
        count={counts.snoozed}
        active={isSelected("snoozed")}
        onActivate={() => select({ kind: "snoozed" })}
      />
      <SidebarBuiltinItem
        name="Completed"
        accent="vl-side-done"
        glyph={<TickCircleGlyph />}
        active={isSelected("completed")}
        onActivate={() => select({ kind: "completed" })}
      />
      <SidebarBuiltinItem
        name="Calendar"
        accent="vl-side-calendar"
        glyph={<CalendarGlyph />}
        active={isSelected("calendar")}
        onActivate={() => select({ kind: "calendar" })}
      />
      <div className="vl-side-spacer" />
      <SidebarBuiltinItem
        name="Recently Added"
        accent="vl-side-recent"
        glyph={<TrayGlyph />}
        count={counts.recent}
        active={isSelected("recent")}
        onActivate={() => select({ kind: "recent" })}
      />
      <SidebarBuiltinItem
        name="Settings"
        accent="vl-side-settings"
        glyph={<span className="vl-side-mono">S</span>}
        tooltip="Settings"
        active={isSelected("settings")}
        onActivate={() => select({ kind: "settings" })}
      />
      {showStats ? (
        <SidebarBuiltinItem name="Stats" glyph={<BarsGlyph />} tooltip="Stats" active={isSelected("stats")} onActivate={() => select({ kind: "stats" })} />
      ) : null}
      {menu ? <CaseMenu menu={menu} onClose={closeMenu} onRename={(id) => setRenamingId(id)} /> : null}
    </aside>
  );
}

function CaseMenu({ menu, onClose, onRename }: { menu: { caseRecord: Case; x: number; y: number }; onClose: () => void; onRename: (id: string) => void }) {
  const { caseRecord } = menu;
  return (
    <ContextMenu x={menu.x} y={menu.y} onClose={onClose} label={`${caseRecord.name} actions`}>
      <MenuItem
        onSelect={() => {
          onClose();
          makeCaseActive(caseRecord.id).catch(logFailure("make the case active"));
        }}
      >
        Make active
      </MenuItem>
      <MenuItem
        onSelect={() => {
          onRename(caseRecord.id);
          onClose();
        }}
      >
        Rename
      </MenuItem>
      <CaseKeepPrivateItem caseRecord={caseRecord} onChosen={onClose} onDone={reloadCases} />
      {caseRecord.id !== DEFAULT_CASE_ID ? (
        <MenuItem
          danger
          onSelect={() => {
            onClose();
            deleteCaseAndMoveTasks(caseRecord).catch(logFailure("delete the case"));
          }}
        >
          Delete case
        </MenuItem>
      ) : null}
    </ContextMenu>
  );
}
