// The golden layout's login briefing: a card over the whole window at every launch with the brief
// case's top task, its first steps and the next five, that closes itself after 21 s unless the user
// shows attention. "Not this one" skips the top task for this showing only.
import { useEffect, useState, type MouseEvent } from "react";
import { BriefFrame } from "../brief/BriefFrame";
import { briefDateLine, emptyBriefMessage, greetingFor } from "../brief/briefTexts";
import { BRIEF_AUTO_CLOSE_MS, useBriefCountdown } from "../brief/useBriefCountdown";
import type { Case, Task } from "../data/records";
import { useStore } from "../data/store";
import { useServices } from "../services/pageServices";
import type { MorphAnchor } from "../ui/morphAnchor";
import { timeLabel } from "../dates/planned";
import { toggleStepDone } from "./actions";
import { briefingContent, briefingTail, THEN_SHOWN } from "./context";
import { openAnchor } from "./GoldenRow";

const STEPS_SHOWN = 3;

export interface GoldenBriefingProps {
  briefCase: Case | null;
  openDetail: (id: string, anchor: MorphAnchor) => void;
}

export function GoldenBriefing({ briefCase, openDetail }: GoldenBriefingProps) {
  const tasks = useStore((s) => s.tasks);
  const { briefAutoClose, briefShowNotes, showSnoozedInBriefing } = useStore((s) => s.settings);
  const [skipped, setSkipped] = useState<ReadonlySet<string>>(() => new Set());
  const { closing, counting, close, hold } = useBriefCountdown(briefAutoClose);
  const { telemetry } = useServices();

  useEffect(() => {
    void telemetry.trackBriefingShown();
  }, [telemetry]);

  const now = new Date();
  const content = briefingContent(tasks, briefCase?.id ?? null, skipped, showSnoozedInBriefing, now);
  const { top, rest, steps } = content;
  const empty = emptyBriefMessage(now);
  const tail = briefingTail(content, briefCase?.name ?? null);
  const openFrom = (task: Task) => (event: MouseEvent<HTMLElement>) => {
    const anchor = openAnchor(event);
    close();
    openDetail(task.id, anchor);
  };

  return (
    <BriefFrame scrimClass="g-brief-scrim" cardClass="g-brief-card" closing={closing} close={close} hold={hold}>
      <button type="button" className="g-x g-brief-x" aria-label="Close the brief" onClick={close}>
        ✕
      </button>
      <p className="g-brief-rule">
        <span>{briefDateLine(now)}</span>
        <span>{`${content.done} of ${content.counted} done`}</span>
      </p>
      <p className="g-brief-hello">{greetingFor(now)}</p>
      {top ? (
        <>
          <h2 className="g-brief-head">{top.title}</h2>
          {briefShowNotes && top.notes ? <p className="g-brief-note">{top.notes}</p> : null}
          {steps.length > 0 ? (
            <ul className="g-steps">
              {steps.slice(0, STEPS_SHOWN).map((step) => {
                const done = step.status === "done";
                return (
                  <li key={step.id} className={`g-step${done ? " is-done" : ""}`}>
                    <input
                      type="checkbox"
                      className="g-tick"
                      aria-label={`Complete ${step.title}`}
                      checked={done}
                      onChange={() => void toggleStepDone(step, telemetry)}
                    />
                    <span className="g-step-title">{step.title}</span>
                  </li>
                );
              })}
              {steps.length > STEPS_SHOWN ? <li className="g-steps-more">{`${steps.length - STEPS_SHOWN} more steps`}</li> : null}
            </ul>
          ) : null}
        </>
      ) : (
        <>
          <h2 className="g-brief-head">{empty.headline}</h2>
          <p className="g-brief-note">{empty.note}</p>
        </>
      )}
      {rest.length > 0 ? (
        <>
          <p className="g-then-label">Then</p>
          <ol className="g-then-list">
            {rest.slice(0, THEN_SHOWN).map((task, i) => (
              <li key={task.id}>
                <button type="button" className="g-then-item" onClick={openFrom(task)}>
                  <span className="g-then-rank">{String(i + 2).padStart(2, "0")}</span>
                  <span className="g-then-title">{task.title}</span>
                  <span className="g-then-time">{timeLabel(task) ?? ""}</span>
                </button>
              </li>
            ))}
          </ol>
        </>
      ) : null}
      {tail ? <p className="g-then-tail">{tail}</p> : null}
      <div className="g-brief-foot">
        {top ? (
          <>
            <button type="button" className="g-btn" data-variant="primary" onClick={openFrom(top)}>
              Begin
            </button>
            <button type="button" className="g-btn" onClick={() => setSkipped((s) => new Set(s).add(top.id))}>
              Not this one
            </button>
          </>
        ) : (
          <button type="button" className="g-btn" data-variant="primary" onClick={close}>
            Open the app
          </button>
        )}
      </div>
      {counting ? <div className="g-brief-drain" style={{ animationDuration: `${BRIEF_AUTO_CLOSE_MS}ms` }} /> : null}
    </BriefFrame>
  );
}
