// The Matrix tab of a case: its open top-level tasks in the four quadrants of an Eisenhower matrix
// by their urgency and importance. Dragging a card into another quadrant gives the task that
// quadrant's scores; snoozed tasks show faded and stay put.
import { useMemo, useState, type DragEvent } from "react";
import type { Task } from "../data/records";
import { useStore } from "../data/store";
import { CategoryDot } from "../ui/CategoryDot";
import { ClockGlyph } from "../ui/glyphs";
import { moveToQuadrant } from "./matrixActions";
import { matrixCards, QUADRANTS, quadrantOf, type Quadrant, type QuadrantId } from "./matrixLogic";
import "../ui/pageFrame.css";
import "./matrix.css";

/** The drag data of a card: its task id as plain text. */
const CARD_DRAG_TYPE = "text/plain";

export function MatrixView({ caseId }: { caseId: string }) {
  const tasks = useStore((s) => s.tasks);
  const [over, setOver] = useState<QuadrantId | null>(null);
  const { movable, faded } = useMemo(() => matrixCards(tasks, caseId), [tasks, caseId]);

  return (
    <div className="vl-page vl-page-wide">
      <div className="vl-column vl-column-wide">
        <header className="vl-header">
          <h1 className="vl-greeting">Matrix.</h1>
          <p className="vl-date">Drag by urgency and importance.</p>
        </header>
        <div className="vl-matrix" role="group" aria-label="Eisenhower matrix">
          {QUADRANTS.map((quadrant) => (
            <QuadrantSection
              key={quadrant.id}
              quadrant={quadrant}
              movable={movable.filter((t) => quadrantOf(t) === quadrant.id)}
              faded={faded.filter((t) => quadrantOf(t) === quadrant.id)}
              over={over === quadrant.id}
              onOver={(on) => setOver((held) => (on ? quadrant.id : held === quadrant.id ? null : held))}
              onDropTask={(id) => void moveToQuadrant(caseId, id, quadrant.id)}
            />
          ))}
        </div>
      </div>
    </div>
  );
}

interface QuadrantSectionProps {
  quadrant: Quadrant;
  movable: Task[];
  faded: Task[];
  over: boolean;
  onOver: (on: boolean) => void;
  onDropTask: (id: string) => void;
}

function QuadrantSection({ quadrant, movable, faded, over, onOver, onDropTask }: QuadrantSectionProps) {
  const onDrop = (event: DragEvent<HTMLElement>) => {
    event.preventDefault();
    onOver(false);
    onDropTask(event.dataTransfer.getData(CARD_DRAG_TYPE));
  };
  return (
    <section
      className={`vl-matrix-quadrant vl-matrix-${quadrant.id}${over ? " vl-matrix-over" : ""}`}
      aria-label={quadrant.label}
      data-quadrant={quadrant.id}
      onDragOver={(event) => event.preventDefault()}
      onDragEnter={() => onOver(true)}
      onDragLeave={(event) => {
        // Moving onto a card inside the quadrant is not leaving it.
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) onOver(false);
      }}
      onDrop={onDrop}
    >
      <h2 className="vl-matrix-title">{quadrant.label}</h2>
      <div className="vl-matrix-stack">
        {movable.map((task) => (
          <article
            key={task.id}
            className="vl-matrix-card"
            draggable
            data-task-id={task.id}
            onDragStart={(event) => {
              event.dataTransfer.effectAllowed = "move";
              event.dataTransfer.setData(CARD_DRAG_TYPE, task.id);
            }}
          >
            <CategoryDot category={task.category} />
            <span className="vl-matrix-card-title">{task.title}</span>
          </article>
        ))}
        {faded.map((task) => (
          <article key={task.id} className="vl-matrix-card vl-matrix-card-faded" title="Snoozed" data-task-id={task.id}>
            <span className="vl-matrix-clock" aria-hidden="true">
              <ClockGlyph />
            </span>
            <span className="vl-matrix-card-title">{task.title}</span>
          </article>
        ))}
        {movable.length + faded.length === 0 ? (
          <span className="vl-matrix-empty" aria-hidden="true">
            -
          </span>
        ) : null}
      </div>
    </section>
  );
}
