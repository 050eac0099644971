// The hour grid of one day for one case, in the planner rail under the day picker: the day's
// progress and the zoom buttons, the 24-hour grid with the case's planned blocks (dragged to move,
// resized by their grips, confirmed once past), the now line, and the pool of tasks without a time
// that drag onto an hour. Tasks and whole sections dragged from the task list drop here too.
//
//   <DayPlanner caseId="tasks" day={startOfDay(new Date())} onOpenProject={openProject} />
import { useCallback, useEffect, useMemo, useRef, useState, type CSSProperties, type DragEvent, type MouseEvent } from "react";
import { SECTION_DRAG_TYPE, TASK_DRAG_TYPE } from "../caselist/useListDrag";
import type { Task } from "../data/records";
import { useStore } from "../data/store";
import { sameDay } from "../dates/days";
import { assignLanes } from "../dates/lanes";
import { plannedOnDay } from "../dates/planned";
import { hhmmOfMinutes, minutesOfDay } from "../dates/times";
import { anchorFrom } from "../morph/anchor";
import type { MorphActivation } from "../morph/morphLogic";
import type { MorphAnchor } from "../ui/morphAnchor";
import { pageScale, toPageUnits } from "../ui/pageScale";
import { ScrollRegion, type ScrollHandle } from "../ui/ScrollRegion";
import { useNow } from "../ui/useNow";
import { PlannerBlock, type BlockHandlers } from "./PlannerBlock";
import { BlockMenu, SlotMenu } from "./PlannerMenus";
import { PlannerPool } from "./PlannerPool";
import { loadHourPx, planSection, planTaskAt, planTop, saveHourPx, setDone, unplan } from "./plannerActions";
import {
  blockGeometry,
  dayProgress,
  DEFAULT_LENGTH,
  drawnBlock,
  ghostPlace,
  HOUR_PX_DEFAULT,
  hourLabelShown,
  inviteText,
  LAST_START,
  leastBlockHeight,
  planTopLabel,
  pxPerMinute,
  snapMinutes,
  stepHourPx,
  storedLength,
  unplannedInCase,
} from "./plannerMath";
import { useBlockDrag } from "./useBlockDrag";
import "../ui/cta.css";
import "../ui/stepButton.css";
import "./planner.css";
import { useServices } from "../services/pageServices";

export interface DayPlannerProps {
  caseId: string;
  /** The day shown, a local midnight. */
  day: Date;
  /** Opens a task as a project from an anchor; without it, the store's project is set directly. */
  onOpenProject?: (task: Task, anchor: MorphAnchor) => void;
}

type MenuState = { kind: "block"; x: number; y: number; taskId: string } | { kind: "slot"; x: number; y: number; minutes: number };

const HOURS = Array.from({ length: 24 }, (_, hour) => hour);
const NOW_TICK_MS = 60_000;
/** Where the grid opens on a day without blocks that is not today. */
const MORNING_HOUR = 8;

const logged = (what: string) => (error: unknown) => console.error(`planner: could not ${what}`, error);

export function DayPlanner({ caseId, day, onOpenProject }: DayPlannerProps) {
  const { telemetry } = useServices();
  const tasks = useStore((s) => s.tasks);
  const now = useNow(NOW_TICK_MS);
  const [hourPx, setHourPx] = useState(HOUR_PX_DEFAULT);
  const [dropY, setDropY] = useState<number | null>(null);
  const [ghostLength, setGhostLength] = useState(DEFAULT_LENGTH);
  const [menu, setMenu] = useState<MenuState | null>(null);
  const [poolOpen, setPoolOpen] = useState(false);
  const grid = useRef<HTMLDivElement>(null);
  const scroll = useRef<ScrollHandle>(null);

  // The stored height, unless the user zoomed before it was read.
  const zoomed = useRef(false);
  useEffect(() => {
    let live = true;
    void loadHourPx().then((h) => {
      if (live && !zoomed.current) setHourPx(h);
    });
    return () => {
      live = false;
    };
  }, []);

  const caseTasks = useMemo(() => tasks.filter((t) => t.caseId === caseId), [tasks, caseId]);
  const planned = useMemo(() => plannedOnDay(caseTasks, day), [caseTasks, day]);
  const pool = useMemo(() => unplannedInCase(caseTasks, caseId), [caseTasks, caseId]);
  const progress = useMemo(() => dayProgress(caseTasks, day, now), [caseTasks, day, now]);
  const isToday = sameDay(day, now);

  const openProject = useCallback(
    (task: Task, element: Element | null, activation: MorphActivation) => {
      if (onOpenProject) {
        onOpenProject(task, anchorFrom(element, activation));
        return;
      }
      const store = useStore.getState();
      store.setSelectedTaskId(task.id);
      store.setProjectTaskId(task.id);
    },
    [onOpenProject],
  );

  const { preview, draggingId, pointerDown } = useBlockDrag({
    grid,
    scroll,
    hourPx,
    onClick: (task, block) => openProject(task, block, "pointer"),
  });

  // The blocks as drawn, laid out in lanes by their normalised spans. Their times are read once per
  // list, hour height and minute: a pointer move during a drag works out its own block again and
  // the lanes, nothing else.
  const stored = useMemo(() => planned.flatMap((t) => drawnBlock(t, hourPx, now) ?? []), [planned, hourPx, now]);
  const shown = useMemo(() => {
    if (!preview) return stored;
    return stored.map((b) =>
      b.task.id === preview.taskId ? (drawnBlock({ ...b.task, plannedAt: preview.plannedAt, plannedMins: preview.plannedMins }, hourPx, now) ?? b) : b,
    );
  }, [stored, preview, hourPx, now]);
  const lanes = useMemo(() => assignLanes(shown, (b) => b.span), [shown]);

  const handlers = useMemo<BlockHandlers>(
    () => ({
      pointerDown,
      contextMenu: (event, task) => {
        event.preventDefault();
        event.stopPropagation();
        setMenu({ kind: "block", x: event.clientX, y: event.clientY, taskId: task.id });
      },
      open: (task, block) => openProject(task, block, "keyboard"),
      confirmDone: (task) => void setDone(task.id, true, telemetry).catch(logged("save the task")),
      confirmNotDone: (task) => void unplan(task.id).catch(logged("save the task")),
    }),
    [pointerDown, openProject, telemetry],
  );

  /** A pointer's offset from the grid's top in page units (pointer events give window pixels). */
  const offsetOf = (clientY: number) => toPageUnits(clientY, pageScale()) - (grid.current?.getBoundingClientRect().top ?? 0);

  // Reveal: the now line on today, else the first block, else 08:00, one third down the port. Only
  // when the day or the hour height changes, not whenever a block moves.
  const revealTarget = useRef(0);
  revealTarget.current = isToday ? minutesOfDay(new Date()) * pxPerMinute(hourPx) : (blockGeometry(planned[0] ?? {}, hourPx)?.top ?? MORNING_HOUR * hourPx);
  useEffect(() => {
    scroll.current?.revealTop(revealTarget.current);
  }, [day, hourPx]);

  // A drag from the task list that ends outside the grid still takes the ghost away.
  const dropping = dropY !== null;
  useEffect(() => {
    if (!dropping) return;
    const clear = () => setDropY(null);
    document.addEventListener("dragend", clear, true);
    document.addEventListener("drop", clear, true);
    return () => {
      document.removeEventListener("dragend", clear, true);
      document.removeEventListener("drop", clear, true);
    };
  }, [dropping]);

  const onDragOver = (event: DragEvent<HTMLDivElement>) => {
    event.preventDefault();
    setDropY(offsetOf(event.clientY));
  };
  const onDragLeave = (event: DragEvent<HTMLDivElement>) => {
    if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setDropY(null);
  };
  const onDrop = (event: DragEvent<HTMLDivElement>) => {
    event.preventDefault();
    setDropY(null);
    const y = offsetOf(event.clientY);
    const section = event.dataTransfer.getData(SECTION_DRAG_TYPE);
    const task = event.dataTransfer.getData(TASK_DRAG_TYPE);
    if (section) void planSection(section, day, y, hourPx).catch(logged("plan the section"));
    else if (task) void planTaskAt(task, day, y, hourPx).catch(logged("plan the task"));
  };
  const onGridMenu = (event: MouseEvent<HTMLDivElement>) => {
    const target = event.target as Element;
    if (target !== event.currentTarget && !target.classList.contains("vl-grid-slot")) return;
    if (pool.length === 0) return;
    event.preventDefault();
    const minutes = Math.min(LAST_START, Math.max(0, snapMinutes(offsetOf(event.clientY), hourPx)));
    setMenu({ kind: "slot", x: event.clientX, y: event.clientY, minutes });
  };
  const zoom = (direction: "taller" | "shorter") => {
    const next = stepHourPx(hourPx, direction);
    if (next === hourPx) return;
    zoomed.current = true;
    setHourPx(next);
    void saveHourPx(next);
  };

  const ghost = dropY !== null ? ghostPlace(dropY, ghostLength, hourPx) : null;
  const menuTask = menu?.kind === "block" ? caseTasks.find((t) => t.id === menu.taskId) : undefined;
  const closeMenu = () => setMenu(null);

  return (
    <div className="vl-rail-body" data-pool={poolOpen ? "open" : "shut"}>
      <div className="vl-rail-progress">
        <span className="vl-rail-progress-text">
          {progress.total === 0 ? "Nothing planned" : `${progress.done} of ${progress.total} done`}
          {progress.unconfirmed > 0 ? <span className="vl-rail-unconfirmed">{` · ${progress.unconfirmed} unconfirmed`}</span> : null}
        </span>
        <span className="vl-bar" aria-hidden="true">
          <span className="vl-bar-fill" style={{ width: `${progress.total > 0 ? (progress.done / progress.total) * 100 : 0}%` }} />
        </span>
        <span className="vl-grid-zoom">
          <button type="button" className="vl-step" aria-label="Shorter hours" onClick={() => zoom("shorter")}>
            −
          </button>
          <button type="button" className="vl-step" aria-label="Taller hours" onClick={() => zoom("taller")}>
            +
          </button>
        </span>
      </div>
      <ScrollRegion className="vl-grid-port" label="Day planner" handleRef={scroll}>
        <div
          ref={grid}
          className={dropping ? "vl-grid vl-grid-dropping" : "vl-grid"}
          style={{ "--vl-hour": `${hourPx}px` } as CSSProperties}
          onDragOver={onDragOver}
          onDragLeave={onDragLeave}
          onDrop={onDrop}
          onContextMenu={onGridMenu}
        >
          {HOURS.map((hour) => (
            <div key={hour} className="vl-grid-hour" style={{ height: hourPx }}>
              <span className="vl-grid-label">{hourLabelShown(hour, hourPx) ? hhmmOfMinutes(hour * 60) : ""}</span>
              <span className="vl-grid-slot" />
            </div>
          ))}
          {planned.length === 0 && pool.length > 0 ? (
            <div className="vl-grid-invite">
              <p>{inviteText(pool.length)}</p>
              <button type="button" className="vl-cta" onClick={() => void planTop(caseId, day, new Date(), hourPx).catch(logged("plan the top"))}>
                {planTopLabel(pool.length)}
              </button>
            </div>
          ) : null}
          <div className="vl-grid-blocks">
            {shown.map(({ task, geometry, state }, i) => {
              const place = lanes[i];
              if (!place) return null;
              return (
                <PlannerBlock
                  key={task.id}
                  task={task}
                  start={geometry.start}
                  top={geometry.top}
                  height={Math.max(geometry.height, leastBlockHeight(hourPx))}
                  lane={place.lane}
                  lanes={place.lanes}
                  state={state}
                  dragging={draggingId === task.id}
                  handlers={handlers}
                />
              );
            })}
          </div>
          {ghost ? (
            <div className="vl-ev vl-ev-ghost" aria-hidden="true" style={{ top: ghost.top, height: ghost.height }}>
              <span className="vl-ev-time">{hhmmOfMinutes(ghost.start)}</span>
            </div>
          ) : null}
          {isToday ? <div className="vl-grid-now" role="img" aria-label="Now" style={{ top: minutesOfDay(now) * pxPerMinute(hourPx) }} /> : null}
        </div>
      </ScrollRegion>
      <PlannerPool
        pool={pool}
        open={poolOpen}
        onToggle={setPoolOpen}
        onRowDragStart={(task) => setGhostLength(storedLength(task))}
        onRowDragEnd={() => setDropY(null)}
      />
      {menu?.kind === "block" && menuTask ? (
        <BlockMenu x={menu.x} y={menu.y} task={menuTask} onClose={closeMenu} onOpenProject={(task) => openProject(task, grid.current?.querySelector(`[data-task-id="${CSS.escape(task.id)}"]`) ?? null, "pointer")} />
      ) : null}
      {menu?.kind === "slot" ? (
        <SlotMenu
          x={menu.x}
          y={menu.y}
          minutes={menu.minutes}
          pool={pool}
          onClose={closeMenu}
          onPlan={(task, minutes) => void planTaskAt(task.id, day, minutes * pxPerMinute(hourPx), hourPx).catch(logged("plan the task"))}
        />
      ) : null}
    </div>
  );
}
