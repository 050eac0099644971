// The Brief: the dialog over the main window at every launch with the day's few tasks of the
// active case. It closes itself after 21 s unless the user shows attention.
import { useEffect, useLayoutEffect } from "react";
import { useStore } from "../data/store";
import { useServices } from "../services/pageServices";
import { briefDateLine, emptyBriefMessage, greetingFor } from "./briefTexts";
import { BriefFrame } from "./BriefFrame";
import { CountdownBar } from "./CountdownBar";
import { buildBrief } from "./briefModel";
import { BRIEF_AUTO_CLOSE_MS, useBriefCountdown } from "./useBriefCountdown";
import "../ui/surface.css";
import "./brief.css";

const twoDigits = (n: number) => String(n).padStart(2, "0");

export function BriefScreen() {
  const tasks = useStore((s) => s.tasks);
  const cases = useStore((s) => s.cases);
  const settings = useStore((s) => s.settings);
  const { briefShowNotes, briefAutoClose } = settings;
  const { closing, counting, close, hold } = useBriefCountdown(briefAutoClose);
  const { telemetry } = useServices();

  useEffect(() => {
    void telemetry.trackBriefingShown();
  }, [telemetry]);
  // When the Brief first reached the screen, on the page's performance timeline (benchmarks). The
  // frame callback asked for right after the commit runs as the frame that paints it begins (the
  // page's first contentful paint comes within a millisecond or two); one asked for from a passive
  // effect would come a frame or more later, after the effects of the whole page have run.
  useLayoutEffect(() => {
    const frame = requestAnimationFrame(() => performance.mark("vl:brief-painted"));
    return () => cancelAnimationFrame(frame);
  }, []);

  // The build is timed for the benchmarks; the measure is recorded after the drawing, not in it.
  const now = new Date();
  const buildStart = performance.now();
  const brief = buildBrief(tasks, cases, settings, now);
  const buildMs = performance.now() - buildStart;
  const [headline, ...then] = brief.rows;
  const { snoozed } = brief;
  const empty = emptyBriefMessage(now);

  useEffect(() => {
    performance.measure("vl:brief-built", { start: buildStart, duration: buildMs });
  });

  return (
    <BriefFrame scrimClass="vl-brief-scrim" cardClass="vl-surface vl-brief-pop" closing={closing} close={close} hold={hold}>
      <button type="button" className="vl-brief-x" aria-label="Close the brief" onClick={close}>
        ✕
      </button>
      <div className="vl-brief-rule">
        <span>{briefDateLine(now)}</span>
        <span>{`${brief.done} of ${brief.total} done`}</span>
      </div>
      <div className="vl-brief-main">
        <p className="vl-brief-hello">{greetingFor(now)}</p>
        {headline ? (
          <>
            <h2 className="vl-brief-head">{headline.title}</h2>
            {briefShowNotes && headline.notes ? <p className="vl-brief-note">{headline.notes}</p> : null}
          </>
        ) : (
          <>
            <h2 className="vl-brief-head">{empty.headline}</h2>
            <p className="vl-brief-note">{empty.note}</p>
          </>
        )}
      </div>
      {then.length > 0 ? (
        <ol className="vl-brief-then">
          {then.map((task, i) => (
            <li key={task.id}>
              <span className="vl-brief-then-n">{twoDigits(i + 2)}</span>
              <span className="vl-brief-then-t">{task.title}</span>
            </li>
          ))}
        </ol>
      ) : null}
      {snoozed.length > 0 ? (
        <p className="vl-brief-snoozed">{`${snoozed.length} snoozed · ${snoozed[0].title}`}</p>
      ) : null}
      <div className="vl-brief-foot">
        <button type="button" className="vl-brief-begin" onClick={close}>
          Begin
        </button>
        <span className="vl-brief-count">{brief.countLine}</span>
      </div>
      {counting ? <CountdownBar durationMs={BRIEF_AUTO_CLOSE_MS} /> : null}
    </BriefFrame>
  );
}
