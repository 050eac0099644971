// The tour through the classic shell: ten steps, each a card beside a spotlit part of the frame
// (or centred over a dimmed window). Finishing it in any way remembers `tutorialDone`.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type CSSProperties } from "react";
import { markTutorialDone } from "../onboarding/onboardingActions";
import { pageScale, viewportInPageUnits } from "../ui/pageScale";
import { useFocusTrap } from "../ui/useFocusTrap";
import { cardPosition, dimPanels, holeAround, type Box } from "./tourLayout";
import { TUTORIAL_STEPS } from "./tutorialSteps";
import "../ui/action.css";
import "./tutorial.css";

const boxStyle = (b: Box): CSSProperties => ({ left: b.left, top: b.top, width: b.width, height: b.height });

interface Layout {
  hole: Box | null;
  width: number;
  height: number;
}

/** The hole around the step's target and the window's size, both in page units. */
function measure(target: string | null): Layout {
  const { width, height } = viewportInPageUnits(pageScale());
  const element = target ? document.querySelector(target) : null;
  if (!element) return { hole: null, width, height };
  const r = element.getBoundingClientRect();
  return { hole: holeAround({ left: r.left, top: r.top, width: r.width, height: r.height }), width, height };
}

export function TutorialTour({ onClose }: { onClose: () => void }) {
  const [index, setIndex] = useState(0);
  const [layout, setLayout] = useState<Layout>({ hole: null, width: 0, height: 0 });
  const finishing = useRef(false);
  const dialog = useRef<HTMLDivElement>(null);
  const step = TUTORIAL_STEPS[index];
  const last = TUTORIAL_STEPS.length - 1;
  useFocusTrap(dialog, { initial: { selector: ".vl-action-done" }, refocusKey: index });

  const finish = useCallback(() => {
    if (finishing.current) return;
    finishing.current = true;
    void markTutorialDone().then(onClose);
  }, [onClose]);
  const next = useCallback(() => setIndex((i) => Math.min(last, i + 1)), [last]);
  const back = useCallback(() => setIndex((i) => Math.max(0, i - 1)), []);

  useLayoutEffect(() => setLayout(measure(step.target)), [step.target]);
  useEffect(() => {
    const onResize = () => setLayout(measure(step.target));
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, [step.target]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const onButton = event.target instanceof Element && event.target.closest("button") !== null;
      if (event.key === "Escape") finish();
      else if (event.key === "ArrowRight" || (event.key === "Enter" && !onButton)) next();
      else if (event.key === "ArrowLeft") back();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [finish, next, back]);

  const { hole, width, height } = layout;
  const position = cardPosition(step.side, hole, width, height);
  const skipLabel = index === 0 ? "Skip the tour" : index === last ? "Close" : "Skip";
  return (
    <div className="vl-tut" role="dialog" aria-modal="true" aria-label="Tutorial" ref={dialog}>
      {dimPanels(hole, width, height).map((panel, i) => (
        <div key={i} className="vl-tut-dim" style={boxStyle(panel)} />
      ))}
      {hole ? <div className="vl-tut-ring" style={boxStyle(hole)} /> : null}
      <div className={`vl-tut-card vl-tut-${step.side}${position ? " vl-tut-placed" : ""}`} style={position ?? undefined}>
        <div className="vl-tut-progress" aria-hidden="true">
          {TUTORIAL_STEPS.map((_, i) => (
            <span key={i} className={`vl-tut-pip${i === index ? " vl-tut-pip-on" : i < index ? " vl-tut-pip-done" : ""}`} />
          ))}
        </div>
        <p className="vl-tut-step">{`Step ${index + 1} of ${TUTORIAL_STEPS.length}`}</p>
        <h2 className="vl-tut-title">{step.title}</h2>
        <p className="vl-tut-body">{step.body}</p>
        <div className="vl-tut-actions">
          <button type="button" className={`vl-tut-skip${index === 0 ? " vl-tut-skip-loud" : ""}`} onClick={finish}>
            {skipLabel}
          </button>
          <div className="vl-tut-nav">
            {index > 0 ? (
              <button type="button" className="vl-action" onClick={back}>
                Back
              </button>
            ) : null}
            <button type="button" className="vl-action vl-action-done" onClick={index === last ? finish : next}>
              {index === last ? "Start using Yoxel" : "Next"}
            </button>
          </div>
        </div>
      </div>
    </div>
  );
}
