// The classic shell's list of one case: its name and date line, the action bar, the case's open
// tasks grouped into sections with their open subtasks under them, the capture field, the Task
// settings dialog and the right-click menu. Everything it changes goes through the store at once
// and is then saved; its messages are toasts.
//
// The order, sections, rank numbers and subtask groups are derived once per change of the tasks;
// rows are memoised and get stable handlers, so a change to one task draws one row. A long list
// draws only the rows near the viewport.
import { useCallback, useEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import type { Task } from "../data/records";
import { useStore } from "../data/store";
import { dateFormat } from "../dates/format";
import { useServices } from "../services/pageServices";
import type { MorphAnchor } from "../ui/morphAnchor";
import { OriginMorph } from "../morph/OriginMorph";
import { groupSections, listedOpen, listOrder, type OrderPair } from "../tasks/ordering";
import { TaskRow } from "../taskrow/TaskRow";
import { TaskSettingsPopup } from "../taskrow/TaskSettingsPopup";
import { ScrollRegion } from "../ui/ScrollRegion";
import { SubmitField } from "../ui/SubmitField";
import { CaseHeader } from "./CaseHeader";
import { ItemMenu } from "./ItemMenu";
import { addSection, addSubtask, addTaskAtSectionEnd, addTaskAtTop, captureTask, cycleMark, keepAllPending } from "./listActions";
import { isTypingTarget, listShortcut, rankNumbers, subtasksByParent } from "./listLogic";
import { rankCase } from "./rank";
import { END_ZONE, useListDrag } from "./useListDrag";
import { useSectionMove } from "./useSectionMove";
import { lineCount, listBlocks, WINDOWED_FROM, type ListLine } from "./listBlocks";
import { WindowedLines } from "./WindowedLines";
import "./caselist.css";

export interface CaseListProps {
  caseId: string;
  /** Opens a task's project in the rail (the shell's handler); without it the store is set directly. */
  onOpenProject?: (task: Task, anchor: MorphAnchor) => void;
}

interface MenuTarget {
  x: number;
  y: number;
  id: string;
}

/** State that belongs to the case it was made in: showing another case starts afresh. */
function useCaseState<T>(caseId: string, initial: T): [T, (value: T) => void] {
  const [held, setHeld] = useState({ caseId, value: initial });
  const value = held.caseId === caseId ? held.value : initial;
  const set = useCallback((next: T) => setHeld({ caseId, value: next }), [caseId]);
  return [value, set];
}

export function CaseList({ caseId, onOpenProject }: CaseListProps) {
  const { ai, telemetry } = useServices();
  const tasks = useStore((s) => s.tasks);
  const ranking = useStore((s) => s.settings.autoAiRanking);
  const aiNote = useStore((s) => s.aiNote);

  const [menu, setMenu] = useState<MenuTarget | null>(null);
  const [moreOpen, setMoreOpen] = useState(false);
  const [autoEditId, setAutoEditId] = useState<string | null>(null);
  const [ranked, setRanked] = useCaseState<OrderPair[] | null>(caseId, null);
  const [dialog, setDialog] = useState<{ id: string; anchor: MorphAnchor } | null>(null);
  const move = useSectionMove(caseId);
  const [port, setPort] = useState<HTMLDivElement | null>(null);

  const derived = useMemo(() => {
    const open = tasks.filter((t) => t.caseId === caseId && t.status === "open");
    const list = listOrder(open, ranking);
    const { open: openSubtasks, counts } = subtasksByParent(tasks);
    return { openCount: open.filter(listedOpen(tasks)).length, list, sections: groupSections(list), ranks: rankNumbers(list), openSubtasks, counts };
  }, [tasks, caseId, ranking]);

  const forgetRanked = useCallback(() => setRanked(null), [setRanked]);
  const drag = useListDrag(caseId, derived.list, forgetRanked);

  const latest = useRef({ ranked, caseId });
  latest.current = { ranked, caseId };

  const newTaskAtTop = useCallback(() => {
    void addTaskAtTop(caseId, telemetry, (task) => setAutoEditId(task.id));
  }, [caseId, telemetry]);
  const newSection = useCallback(() => {
    void addSection(caseId).then((heading) => setAutoEditId(heading.id));
  }, [caseId]);
  const rank = useCallback(() => {
    const { ranked: snapshot, caseId: id } = latest.current;
    void rankCase(id, snapshot, ai).then(setRanked);
  }, [setRanked, ai]);
  const keepAll = useCallback(() => {
    setMoreOpen(false);
    void keepAllPending(caseId, telemetry);
  }, [caseId, telemetry]);

  // The list's window keys, while it is shown.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const action = listShortcut(event, isTypingTarget(event.target));
      if (!action) return;
      event.preventDefault();
      if (action === "new-task") newTaskAtTop();
      else if (action === "new-section") newSection();
      else if (action === "rank") rank();
      else keepAll();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [newTaskAtTop, newSection, rank, keepAll]);

  // Row handlers, stable so that memoised rows stay drawn.
  const openMenu = useCallback((event: MouseEvent, task: Task) => setMenu({ x: event.clientX, y: event.clientY, id: task.id }), []);
  const openDialog = useCallback((task: Task, anchor: MorphAnchor) => setDialog({ id: task.id, anchor }), []);
  const onAddSubtask = useCallback((task: Task) => void addSubtask(task, telemetry), [telemetry]);
  const onCycleMark = useCallback((task: Task) => void cycleMark(task, telemetry), [telemetry]);
  const closeMenu = useCallback(() => setMenu(null), []);

  const menuTask = menu ? tasks.find((t) => t.id === menu.id) : undefined;
  const { list, sections, ranks, openSubtasks, counts } = derived;
  const dropAt = (id: string) => (drag.indicator?.id === id ? drag.indicator.place : null);

  const row = (task: Task, asSubtask = false) => (
    <TaskRow
      key={task.id}
      task={task}
      rank={asSubtask ? undefined : ranks.get(task.id)}
      asSubtask={asSubtask}
      childCounts={asSubtask ? undefined : counts.get(task.id)}
      autoEdit={autoEditId === task.id}
      onContextMenu={openMenu}
      onOpenDialog={openDialog}
      onOpenProject={asSubtask ? undefined : onOpenProject}
      onAddSubtask={asSubtask ? undefined : onAddSubtask}
      onCycleMark={asSubtask ? undefined : onCycleMark}
      drag={drag.rowHandlers}
      dropPlace={dropAt(task.id)}
      dragging={drag.draggedId === task.id}
    />
  );

  const blocks = useMemo(
    () => listBlocks(sections, openSubtasks, caseId, move.movingId, move.hidden),
    [sections, openSubtasks, caseId, move.movingId, move.hidden],
  );
  const line = (item: ListLine) => {
    if (item.kind === "row") return row(item.task, item.asSubtask);
    if (item.kind === "moving-hint")
      return (
        <p key={item.key} className="vl-section-moving">
          ↑ ↓ to move · Home / End for the ends · Enter to drop · Esc to cancel
        </p>
      );
    const heading = item.heading;
    if (item.kind === "hidden")
      return (
        <button key={item.key} type="button" className="vl-section-shown" onClick={() => move.toggleHidden(heading.id)}>
          <span aria-hidden="true">▸</span> {`${item.count} hidden — show them`}
        </button>
      );
    return (
      <button
        key={item.key}
        type="button"
        className="vl-addrow vl-addrow-section"
        onClick={() => void addTaskAtSectionEnd(caseId, heading.id, telemetry).then((task) => task && setAutoEditId(task.id))}
      >
        <span className="vl-addrow-mark">+</span> {`Add task to ${heading.title || "this section"}`}
      </button>
    );
  };
  const addRow =
    list.length > 0 ? (
      <button type="button" className="vl-addrow" onClick={newTaskAtTop}>
        <span className="vl-addrow-mark">+</span> Add task
      </button>
    ) : (
      <button type="button" className="vl-addrow vl-addrow-first" onClick={newTaskAtTop}>
        <span className="vl-addrow-mark">+</span> Add your first task
      </button>
    );
  const endZone = (
    <div
      className={drag.indicator?.id === END_ZONE ? "vl-drop-end vl-drop-target" : "vl-drop-end"}
      onDragEnter={drag.endZone.onDragOver}
      onDragOver={drag.endZone.onDragOver}
      onDragLeave={drag.endZone.onDragLeave}
      onDrop={drag.endZone.onDrop}
    />
  );

  return (
    <section
      className="vl-caselist"
      aria-label="Task list"
      onClick={() => {
        setMenu(null);
        setMoreOpen(false);
      }}
    >
      <CaseHeader
        caseId={caseId}
        openCount={derived.openCount}
        ranked={ranked !== null}
        moreOpen={moreOpen}
        onRank={rank}
        onNewTask={newTaskAtTop}
        onNewSection={newSection}
        onToggleMore={() => setMoreOpen((o) => !o)}
        onKeepAll={keepAll}
        date={dateFormat({ weekday: "long", day: "numeric", month: "long" }).format(new Date())}
      />
      {aiNote ? (
        <p className="vl-ainote" role="status">
          <span>{aiNote}</span>
          <button type="button" className="vl-ainote-x" aria-label="Dismiss" onClick={() => useStore.getState().setAiNote(null)}>
            ✕
          </button>
        </p>
      ) : null}
      <ScrollRegion className="vl-rows" label="Tasks" portRef={setPort}>
        {lineCount(blocks) >= WINDOWED_FROM ? (
          <WindowedLines
            port={port}
            blocks={blocks}
            head={addRow}
            tail={endZone}
            renderLine={line}
            keep={[drag.draggedId, autoEditId, move.movingId]}
            reveal={move.movingId}
          />
        ) : (
          <>
            {addRow}
            {blocks.map((block) => (
              <div key={block.key} className="vl-section" data-moving={block.moving ? 1 : 0} data-shut={block.shut ? 1 : 0}>
                {block.lines.map(line)}
              </div>
            ))}
            {endZone}
          </>
        )}
      </ScrollRegion>
      <div className="vl-capture">
        <SubmitField
          className="vl-field vl-capture-input"
          aria-label="Add a task"
          placeholder="Write a note…"
          onSubmit={(typed) => void captureTask(caseId, typed, telemetry)}
        />
      </div>
      <OriginMorph
        openKey={dialog?.id ?? null}
        anchor={dialog?.anchor ?? null}
        profile="classic-task"
        onCloseRequest={() => setDialog(null)}
      >
        {({ retainedKey, surfaceRef, closeRef, close, closeImmediately }) => (
          <TaskSettingsPopup
            taskId={retainedKey}
            onClose={close}
            onCloseImmediately={closeImmediately}
            surfaceRef={surfaceRef}
            closeRef={closeRef}
          />
        )}
      </OriginMorph>
      {menu && menuTask ? (
        <ItemMenu
          at={menu}
          task={menuTask}
          move={move}
          onClose={closeMenu}
          onOpenDialog={openDialog}
          onAutoEdit={setAutoEditId}
        />
      ) : null}
    </section>
  );
}
