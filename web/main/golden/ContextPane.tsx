// The golden shell's narrow pane: the brief block, the cases, the shortcuts to the built-in pages
// and the day (its meter, the agenda of every case with the now-marker, and the tasks that have no
// time). Ranking and the agenda are memoized on the tasks and the minute.
import { useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { rankForBrief } from "../brief/ranking";
import { addCase, makeCaseActive, renameCaseTo } from "../cases/caseActions";
import type { Case, Task } from "../data/records";
import { useStore, type Selection } from "../data/store";
import { dateFormat } from "../dates/format";
import type { MorphAnchor } from "../ui/morphAnchor";
import { openAnchor } from "./GoldenRow";
import { dayAgenda, dayMeter, JUMPS, notOnTheClock, paneCounts, type PaneCounts } from "./context";

const logFailure = (what: string) => (error: unknown) => console.error(`golden: could not ${what}`, error);

export interface ContextPaneProps {
  briefCase: Case | null;
  /** The current minute (the pane's clock). */
  now: Date;
  openDetail: (id: string, anchor: MorphAnchor) => void;
  closeDetail: () => void;
}

export function ContextPane({ briefCase, now, openDetail, closeDetail }: ContextPaneProps) {
  const tasks = useStore((s) => s.tasks);
  const counts = useMemo(() => paneCounts(tasks), [tasks]);
  const open = (task: Task, anchor: MorphAnchor) => openDetail(task.id, anchor);
  return (
    <aside className="g-context" aria-label="Context">
      <BriefBlock tasks={tasks} briefCase={briefCase} now={now} />
      <div className="g-cases-block">
        <CaseList briefCase={briefCase} counts={counts} closeDetail={closeDetail} />
        <JumpList counts={counts} closeDetail={closeDetail} />
      </div>
      <DayBlock tasks={tasks} briefCase={briefCase} now={now} onOpen={open} />
    </aside>
  );
}

function BriefBlock({ tasks, briefCase, now }: { tasks: readonly Task[]; briefCase: Case | null; now: Date }) {
  const caseId = briefCase?.id ?? null;
  const ranked = useMemo(() => rankForBrief(tasks.filter((t) => t.caseId === caseId), now), [tasks, caseId, now]);
  const top = ranked[0];
  return (
    <section className="g-brief-block">
      <p className="g-brief-brand">
        <span className="g-brief-name">Yoxel</span>
        <span className="g-brief-date">{dateFormat({ weekday: "short", day: "numeric", month: "short" }).format(now)}</span>
      </p>
      {top ? (
        <>
          <p className="g-brief-kicker">{`Start here · ${briefCase?.name ?? ""}`}</p>
          <h2 className="g-brief-title">{top.title}</h2>
          <p className="g-brief-note">{top.notes || "No note yet. Open it to add one."}</p>
        </>
      ) : (
        <>
          <p className="g-brief-kicker">All clear</p>
          <h2 className="g-brief-title">Nothing waiting</h2>
          <p className="g-brief-note">{`Every task in ${briefCase?.name ?? "this case"} is done or snoozed. Add one below when something turns up.`}</p>
        </>
      )}
      <div className="g-brief-actions">
        <button type="button" className="g-btn" data-variant="primary" data-size="large" onClick={() => useStore.getState().setBriefingOpen(true)}>
          Begin
        </button>
        <span className="g-brief-more">{`${Math.max(0, ranked.length - 1)} more ranked`}</span>
      </div>
    </section>
  );
}

function CaseList({ briefCase, counts, closeDetail }: { briefCase: Case | null; counts: PaneCounts; closeDetail: () => void }) {
  const cases = useStore((s) => s.cases);
  const selection = useStore((s) => s.selection);
  const [renaming, setRenaming] = useState<string | null>(null);
  const select = (id: string) => {
    useStore.getState().setSelection({ kind: "case", id });
    closeDetail();
  };
  const newCase = () => {
    addCase()
      .then((created) => setRenaming(created.id))
      .catch(logFailure("add a case"));
  };
  return (
    <nav className="g-case-list" aria-label="Cases">
      <p className="g-case-label">Cases</p>
      {cases.map((c) => (
        <CaseRow
          key={c.id}
          record={c}
          brief={briefCase?.id === c.id}
          current={selection.kind === "case" && selection.id === c.id}
          count={counts.byCase.get(c.id) ?? 0}
          renaming={renaming === c.id}
          startRename={() => setRenaming(c.id)}
          endRename={() => setRenaming(null)}
          select={() => select(c.id)}
        />
      ))}
      <button type="button" className="g-case-new" onClick={newCase}>
        + New case
      </button>
    </nav>
  );
}

interface CaseRowProps {
  record: Case;
  brief: boolean;
  current: boolean;
  count: number;
  renaming: boolean;
  startRename: () => void;
  endRename: () => void;
  select: () => void;
}

function CaseRow({ record, brief, current, count, renaming, startRename, endRename, select }: CaseRowProps) {
  const nameButton = useRef<HTMLButtonElement>(null);
  const [typed, setTyped] = useState(record.name);
  const wasRenaming = useRef(false);

  // When renaming ends with the focus on nothing, it goes back to the name.
  useLayoutEffect(() => {
    if (renaming) wasRenaming.current = true;
    else if (wasRenaming.current) {
      wasRenaming.current = false;
      const focused = document.activeElement;
      if (!focused || focused === document.body) nameButton.current?.focus();
    }
  }, [renaming]);

  const finish = (commit: boolean) => {
    if (!renaming) return;
    endRename();
    if (commit) renameCaseTo(record.id, typed, { announce: false }).catch(logFailure("rename the case"));
  };
  const onNameKey = (event: KeyboardEvent) => {
    if (event.key === "F2") {
      event.preventDefault();
      startRename();
    }
  };

  return (
    <div className="g-case-row" data-current={current || undefined} onClick={select}>
      <button
        type="button"
        className="g-case-star"
        aria-pressed={brief}
        aria-label={`Use ${record.name} for the login briefing`}
        title="Feeds the login briefing"
        onClick={(event) => {
          event.stopPropagation();
          makeCaseActive(record.id).catch(logFailure("change the brief's case"));
        }}
      >
        {brief ? "★" : "☆"}
      </button>
      {renaming ? (
        <input
          className="g-case-rename"
          aria-label="Case name"
          value={typed}
          ref={(field) => {
            if (field && document.activeElement !== field) {
              field.focus();
              field.select();
            }
          }}
          onClick={(event) => event.stopPropagation()}
          onChange={(event) => setTyped(event.currentTarget.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") {
              event.preventDefault();
              event.currentTarget.blur();
            } else if (event.key === "Escape") {
              event.preventDefault();
              event.stopPropagation();
              finish(false);
            }
          }}
          onBlur={() => finish(true)}
        />
      ) : (
        <button
          ref={nameButton}
          type="button"
          className="g-case-name"
          title={current ? "Click or press F2 to rename" : undefined}
          aria-current={current ? "page" : undefined}
          onClick={(event) => {
            if (!current) return;
            event.stopPropagation();
            setTyped(record.name);
            startRename();
          }}
          onKeyDown={(event) => {
            if (event.key === "F2") setTyped(record.name);
            onNameKey(event);
          }}
        >
          {record.name}
        </button>
      )}
      <span className="g-case-count">{count > 0 ? count : ""}</span>
    </div>
  );
}

function JumpList({ counts, closeDetail }: { counts: PaneCounts; closeDetail: () => void }) {
  const kind = useStore((s) => s.selection.kind);
  const jump = (to: Selection["kind"]) => {
    useStore.getState().setSelection({ kind: to });
    closeDetail();
  };
  const countOf: Partial<Record<Selection["kind"], number>> = { snoozed: counts.snoozed, recent: counts.suggestions };
  return (
    <nav className="g-jumps" aria-label="Pages">
      {JUMPS.map((entry) => (
        <button key={entry.kind} type="button" className="g-jump" aria-current={kind === entry.kind ? "page" : undefined} onClick={() => jump(entry.kind)}>
          {entry.label}
          {countOf[entry.kind] !== undefined ? <b className="g-jump-count">{countOf[entry.kind]}</b> : null}
        </button>
      ))}
    </nav>
  );
}

function DayBlock(props: { tasks: readonly Task[]; briefCase: Case | null; now: Date; onOpen: (task: Task, anchor: MorphAnchor) => void }) {
  const { tasks, briefCase, now, onOpen } = props;
  const caseId = briefCase?.id ?? null;
  const meter = useMemo(() => dayMeter(tasks, caseId), [tasks, caseId]);
  const agenda = useMemo(() => dayAgenda(tasks, now), [tasks, now]);
  const loose = useMemo(() => notOnTheClock(tasks, caseId), [tasks, caseId]);
  const marker = (
    <li key="now" className="g-nowmark">
      <span className="g-nowmark-time">{agenda.now}</span>
      <span className="g-nowmark-rule" aria-hidden="true" />
    </li>
  );
  const items = agenda.items.map(({ task, time }) => (
    <li key={task.id}>
      <button type="button" className="g-slot" data-done={task.status === "done" || undefined} onClick={(e) => onOpen(task, openAnchor(e))}>
        <span className="g-slot-time">{time}</span>
        <span className="g-slot-title">{task.title}</span>
      </button>
    </li>
  ));
  items.splice(agenda.markerAt, 0, marker);
  return (
    <section className="g-day-block">
      <div className="g-today">
        <p className="g-case-label">Today</p>
        <div className="g-meter">
          <span className="g-meter-text">
            {meter.done} <span className="g-meter-of">of</span> {meter.total}
          </span>
          <span className="g-meter-bar">
            <span className="g-meter-fill" style={{ width: `${meter.percent}%` }} />
          </span>
        </div>
        {agenda.items.length > 0 ? (
          <ol className="g-agenda">{items}</ol>
        ) : (
          <p className="g-agenda-empty">Nothing has a time today. Give one a time in its panel.</p>
        )}
      </div>
      <div className="g-loose">
        <p className="g-case-label">Not on the clock</p>
        {loose.length > 0 ? (
          <ul className="g-loose-list">
            {loose.map((task) => (
              <li key={task.id}>
                <button type="button" className="g-loose-item" onClick={(e) => onOpen(task, openAnchor(e))}>
                  {task.title}
                </button>
              </li>
            ))}
          </ul>
        ) : (
          <p className="g-agenda-empty">Everything here has a time.</p>
        )}
      </div>
    </section>
  );
}
