// The ten steps of the tour through the classic shell. The first introduces the application; the
// others point at a part of the frame and borrow their words from the help topics. The steps are
// built when the module loads, so a step naming a topic that does not exist fails the page load
// instead of showing an empty card.
import { HELP_TOPICS, type HelpTopic } from "../help/helpTopics";

export type CardSide = "centre" | "right" | "left" | "bottom";

export interface TutorialStep {
  /** What the spotlight rings: the first element matching it, or none. */
  target: string | null;
  side: CardSide;
  title: string;
  body: string;
}

type StepSource = { target: string | null; side: CardSide } & ({ topic: string } | { title: string; body: string });

const STEP_SOURCES: readonly StepSource[] = [
  {
    target: null,
    side: "centre",
    title: "Yoxel owns your login moment.",
    body: "Every morning it opens with the few things that actually matter, then gets out of the way. Ninety seconds and you will know your way around.",
  },
  { target: ".vl-sidebar nav", side: "right", topic: "cases" },
  { target: ".vl-side-brief", side: "right", topic: "brief" },
  { target: ".vl-toolbar", side: "bottom", topic: "chat" },
  { target: ".vl-capture", side: "bottom", topic: "ranked" },
  { target: ".vl-actionbar", side: "bottom", topic: "sections" },
  { target: ".vl-rows", side: "right", topic: "project" },
  { target: ".vl-rail", side: "left", topic: "today" },
  { target: ".vl-side-recent", side: "right", topic: "recent" },
  { target: ".vl-side-settings", side: "right", topic: "skins" },
];

/** The steps of `sources` with their topics' words; throws for a topic `topics` lacks. */
export function buildTutorialSteps(sources: readonly StepSource[], topics: readonly HelpTopic[]): TutorialStep[] {
  return sources.map((source) => {
    if (!("topic" in source)) return { target: source.target, side: source.side, title: source.title, body: source.body };
    const topic = topics.find((t) => t.id === source.topic);
    if (!topic) throw new Error(`tutorial references unknown help topic "${source.topic}"`);
    return { target: source.target, side: source.side, title: topic.title, body: topic.body };
  });
}

export const TUTORIAL_STEPS: readonly TutorialStep[] = buildTutorialSteps(STEP_SOURCES, HELP_TOPICS);
export { STEP_SOURCES };
