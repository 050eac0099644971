// The golden layout's case workspace: a head with the case's name, its actions and the view tabs;
// a body with the ranked ladder, the user's own order in sections, or the borrowed chat or matrix;
// and the capture line. The ladder, the order and the counts come from the store at each drawing.
import { useCallback, useEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import { addSection, addTaskAtTop } from "../caselist/listActions";
import { isTypingTarget } from "../caselist/listLogic";
import { useSectionMove, type SectionMove } from "../caselist/useSectionMove";
import { ChatDock } from "../chat/ChatDock";
import type { Task } from "../data/records";
import { useStore } from "../data/store";
import { anchorFrom } from "../morph/anchor";
import { ROUTES } from "../routes/routes";
import { applyOrder } from "../tasks/caseOps";
import { groupSections, listOrder, orderSubtasks, rankWithinSections } from "../tasks/ordering";
import type { MorphAnchor } from "../ui/morphAnchor";
import { SubmitField } from "../ui/SubmitField";
import { useNow } from "../ui/useNow";
import { addTaskFromText } from "./actions";
import { GoldenRow, type EditField } from "./GoldenRow";
import { laterCollapsible, ladderTiers, type RowSize, type StepCount, type Tier } from "./ladder";
import { NowCard } from "./NowCard";
import { WorkspaceHead, type WorkspaceTab } from "./WorkspaceHead";
import { WorkspaceMenu } from "./WorkspaceMenu";
import { SectionHeading } from "./SectionHeading";
import { useServices } from "../services/pageServices";

export type { WorkspaceTab };

export interface GoldenWorkspaceProps {
  caseId: string;
  tab: WorkspaceTab;
  setTab: (tab: WorkspaceTab) => void;
  detailId: string | null;
  openDetail: (id: string | null, anchor?: MorphAnchor) => void;
  closeDetailNow: () => void;
}

export const MOVE_HINT = "↑ ↓ to place · Home / End for the ends · Enter to drop · Esc to cancel";
const MINUTE_MS = 60_000;

interface CaseDerived {
  open: Task[];
  order: Task[];
  /** Non-archived subtasks by parent, in subtask order, and their counts. */
  steps: Map<string, Task[]>;
  counts: Map<string, StepCount>;
  sectionNames: Map<string, string>;
  openCount: number;
  doneCount: number;
}

function deriveCase(tasks: readonly Task[], caseId: string, autoAiRanking: boolean, now: Date): CaseDerived {
  const own = tasks.filter((t) => t.caseId === caseId);
  const open = own.filter((t) => t.status === "open");
  const order = listOrder(open, autoAiRanking, now);
  const children = new Map<string, Task[]>();
  for (const t of tasks) {
    if (!t.parentId || t.status === "archived") continue;
    const group = children.get(t.parentId);
    if (group) group.push(t);
    else children.set(t.parentId, [t]);
  }
  const steps = new Map<string, Task[]>();
  const counts = new Map<string, StepCount>();
  for (const [parent, group] of children) {
    steps.set(parent, orderSubtasks(group));
    counts.set(parent, { done: group.filter((t) => t.status === "done").length, total: group.length });
  }
  const sectionNames = new Map<string, string>();
  let heading: Task | null = null;
  for (const item of order) {
    if (item.kind === "heading") heading = item;
    else if (heading) sectionNames.set(item.id, heading.title);
  }
  const topTask = (t: Task) => !t.parentId && t.kind !== "heading";
  return {
    open,
    order,
    steps,
    counts,
    sectionNames,
    openCount: open.filter(topTask).length,
    doneCount: own.filter((t) => topTask(t) && t.status === "done").length,
  };
}

export function GoldenWorkspace({ caseId, tab: chosenTab, setTab, detailId, openDetail, closeDetailNow }: GoldenWorkspaceProps) {
  const { telemetry } = useServices();
  const tasks = useStore((s) => s.tasks);
  const chatCapture = useStore((s) => s.settings.chatCapture);
  const matrixEnabled = useStore((s) => s.settings.matrixEnabled);
  // A tab whose setting was switched off shows the ladder.
  const tab = (chosenTab === "chat" && !chatCapture) || (chosenTab === "matrix" && !matrixEnabled) ? "ranked" : chosenTab;
  const autoAiRanking = useStore((s) => s.settings.autoAiRanking);
  const now = useNow(MINUTE_MS);
  const derived = useMemo(() => deriveCase(tasks, caseId, autoAiRanking, now), [tasks, caseId, autoAiRanking, now]);
  const tiers = useMemo(() => ladderTiers(derived.open, now), [derived.open, now]);
  const move = useSectionMove(caseId);

  // Workspace-local state belongs to one case: another case starts afresh, and so does coming back
  // to this one (Later collapsed again), so the old case's state is dropped, not just set aside.
  const [local, setLocal] = useState(() => freshState(caseId));
  let state = local;
  if (local.caseId !== caseId) {
    state = freshState(caseId);
    setLocal(state);
  }
  const update = useCallback((change: Partial<LocalState>) => setLocal((s) => ({ ...(s.caseId === caseId ? s : freshState(caseId)), ...change })), [caseId]);
  // The composer's text outlives the composer: the Chat tab hides it, and coming back shows what was typed.
  const capture = useState("");
  const captureRef = useRef<HTMLInputElement>(null);

  const open = useCallback((task: Task, anchor: MorphAnchor) => openDetail(task.id, anchor), [openDetail]);
  const onMenu = useCallback((task: Task, x: number, y: number) => update({ menu: { task, x, y } }), [update]);
  const onEditTaken = useCallback(() => update({ edit: null }), [update]);
  const hasCapture = tab === "ranked" || tab === "order";

  const newTask = useCallback(
    async (anchor?: MorphAnchor) => {
      const task = await addTaskAtTop(caseId, telemetry);
      openDetail(task.id, anchor ?? anchorFrom(null, "keyboard"));
    },
    [caseId, openDetail, telemetry],
  );
  const newSection = useCallback(() => void addSection(caseId), [caseId]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.altKey || isTypingTarget(event.target)) return;
      if (event.key === "/" && !event.ctrlKey && !event.metaKey) {
        event.preventDefault();
        captureRef.current?.focus();
      } else if (event.ctrlKey && event.key.toLowerCase() === "n") {
        event.preventDefault();
        if (event.shiftKey) newSection();
        else void newTask();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [newTask, newSection]);

  const rowProps = (task: Task, size: RowSize, sectionName: string | null) => ({
    task,
    size,
    selected: detailId === task.id,
    sectionName,
    steps: derived.counts.get(task.id),
    editField: state.edit?.id === task.id ? state.edit.field : null,
    onEditTaken,
    onOpen: open,
    onMenu,
  });

  let body;
  if (tab === "chat") body = <ChatDock caseId={caseId} pane />;
  else if (tab === "matrix") body = ROUTES.caseMatrix({ caseId, openProject: open });
  else if (tab === "ranked") {
    body = (
      <RankedBody
        tiers={tiers}
        derived={derived}
        laterOpen={state.laterOpen}
        toggleLater={() => update({ laterOpen: !state.laterOpen })}
        rowProps={rowProps}
        onOpen={open}
      />
    );
  } else {
    body = (
      <OrderBody
        order={derived.order}
        move={move}
        focusHeadingId={state.focusHeading}
        onHeadingFocused={() => update({ focusHeading: null })}
        onMenu={onMenu}
        rowProps={rowProps}
      />
    );
  }

  return (
    <div className="g-col g-workspace" data-composer={hasCapture || undefined}>
      <WorkspaceHead
        caseId={caseId}
        tab={tab}
        setTab={setTab}
        openCount={derived.openCount}
        doneCount={derived.doneCount}
        onSort={() => void sortByPriority(derived.order)}
        onSection={newSection}
        onTask={(event: MouseEvent<HTMLElement>) => void newTask(anchorFrom(event.currentTarget, event.detail === 0 ? "keyboard" : "pointer"))}
      />
      <div className="g-workbody">
        <div className="g-scroller">{body}</div>
      </div>
      {hasCapture ? (
        <div className="g-composer">
          <SubmitField
            ref={captureRef}
            className="g-composer-input"
            aria-label="Capture a task"
            placeholder="Say it however it comes out…"
            clearWhen="taken"
            textState={capture}
            onSubmit={(typed) => addTaskFromText(typed, caseId, telemetry)}
          />
          <kbd className="g-kbd">Enter</kbd>
        </div>
      ) : null}
      {state.menu ? (
        <WorkspaceMenu
          at={state.menu}
          task={state.menu.task}
          move={move}
          detailId={detailId}
          onClose={() => update({ menu: null })}
          onEdit={(id, field) => update({ edit: { id, field } })}
          onRenameSection={(id) => {
            setTab("order");
            update({ focusHeading: id });
          }}
          onOpen={open}
          closeDetailNow={closeDetailNow}
        />
      ) : null}
    </div>
  );
}

interface LocalState {
  caseId: string;
  laterOpen: boolean;
  edit: { id: string; field: EditField } | null;
  menu: { task: Task; x: number; y: number } | null;
  focusHeading: string | null;
}

const freshState = (caseId: string): LocalState => ({ caseId, laterOpen: false, edit: null, menu: null, focusHeading: null });

async function sortByPriority(order: readonly Task[]): Promise<void> {
  await applyOrder(rankWithinSections(order));
  useStore.getState().showToast("Sorted by priority");
}

type RowPropsOf = (task: Task, size: RowSize, sectionName: string | null) => Parameters<typeof GoldenRow>[0];

function RankedBody(props: {
  tiers: Tier[];
  derived: CaseDerived;
  laterOpen: boolean;
  toggleLater: () => void;
  rowProps: RowPropsOf;
  onOpen: (task: Task, anchor: MorphAnchor) => void;
}) {
  const { tiers, derived, laterOpen, toggleLater, rowProps, onOpen } = props;
  const shown = tiers.filter((tier) => tier.tasks.length > 0);
  if (shown.length === 0) return <p className="g-tier-empty">Nothing open in this case. Type below and it lands here.</p>;
  return (
    <>
      {shown.map((tier) => {
        const collapsible = laterCollapsible(tier);
        const collapsed = collapsible && !laterOpen;
        const label = (
          <>
            <span className="g-tier-label">{tier.label}</span>
            <span className="g-tier-count">{tier.tasks.length}</span>
          </>
        );
        return (
          <section key={tier.key} className="g-tier" data-tier={tier.key} data-collapsible={collapsible || undefined} data-open={collapsible ? !collapsed : undefined}>
            {collapsible ? (
              <button type="button" className="g-tier-head" aria-expanded={!collapsed} onClick={toggleLater}>
                <span className="g-tier-chevron" aria-hidden="true">
                  ▸
                </span>
                {label}
              </button>
            ) : (
              <h3 className="g-tier-head">{label}</h3>
            )}
            {tier.key === "now" ? (
              <NowCard task={tier.tasks[0]} steps={derived.steps.get(tier.tasks[0].id) ?? []} onOpen={onOpen} />
            ) : collapsed ? (
              <button type="button" className="g-more" onClick={toggleLater}>
                {`${tier.tasks.length} more — nothing here needs you today`}
              </button>
            ) : (
              <div className="g-rows">
                {tier.tasks.map((task) => (
                  <GoldenRow key={task.id} {...rowProps(task, tier.key as RowSize, derived.sectionNames.get(task.id) ?? null)} />
                ))}
              </div>
            )}
          </section>
        );
      })}
    </>
  );
}

function OrderBody(props: {
  order: Task[];
  move: SectionMove;
  focusHeadingId: string | null;
  onHeadingFocused: () => void;
  onMenu: (task: Task, x: number, y: number) => void;
  rowProps: RowPropsOf;
}) {
  const { order, move, focusHeadingId, onHeadingFocused, onMenu, rowProps } = props;
  const groups = groupSections(order);
  if (groups.length === 0) return <p className="g-tier-empty">Nothing in this case yet.</p>;
  return (
    <>
      {groups.map((group, at) => {
        const heading = group.heading;
        const moving = heading !== null && move.movingId === heading.id;
        const hidden = heading !== null && move.hidden.has(heading.id);
        return (
          <section key={heading?.id ?? "loose"} className="g-section" data-moving={moving || undefined}>
            <div
              className="g-section-line"
              onContextMenu={(event) => {
                if (!heading) return;
                event.preventDefault();
                onMenu(heading, event.clientX, event.clientY);
              }}
            >
              {heading ? (
                <SectionHeading heading={heading} focus={focusHeadingId === heading.id} onFocused={onHeadingFocused} />
              ) : at === 0 ? (
                <span className="g-section-name g-section-loose">Loose</span>
              ) : null}
              <span className="g-section-rule" aria-hidden="true" />
              <span className="g-section-count">{`${group.tasks.length} OPEN`}</span>
            </div>
            {moving ? <p className="g-moving-hint">{MOVE_HINT}</p> : null}
            {hidden && heading ? (
              <button type="button" className="g-more" onClick={() => move.toggleHidden(heading.id)}>
                {`${group.tasks.length} hidden — show them`}
              </button>
            ) : (
              <div className="g-rows">
                {group.tasks.map((task) => (
                  <GoldenRow key={task.id} {...rowProps(task, "then", null)} />
                ))}
              </div>
            )}
          </section>
        );
      })}
    </>
  );
}
