import { describe, expect, it } from "vitest";
import { HELP_TOPICS, helpTopic } from "../help/helpTopics";
import { cardPosition, dimPanels, holeAround } from "./tourLayout";
import { buildTutorialSteps, STEP_SOURCES, TUTORIAL_STEPS } from "./tutorialSteps";

describe("steps and topics", () => {
  it("has the eleven topics in order and finds nothing for an unknown id", () => {
    expect(HELP_TOPICS.map((t) => t.id)).toEqual(["cases", "ranked", "sections", "autosort", "flags", "project", "today", "chat", "brief", "recent", "skins"]);
    expect(helpTopic("nope")).toBeUndefined();
    expect(Object.isFrozen(HELP_TOPICS) && Object.isFrozen(HELP_TOPICS[0])).toBe(true);
  });

  it("builds ten steps, the first its own and the others from their topics", () => {
    expect(TUTORIAL_STEPS).toHaveLength(10);
    expect(TUTORIAL_STEPS[0]).toEqual({
      target: null,
      side: "centre",
      title: "Yoxel owns your login moment.",
      body: "Every morning it opens with the few things that actually matter, then gets out of the way. Ninety seconds and you will know your way around.",
    });
    expect(TUTORIAL_STEPS.slice(1).map((s) => [s.target, s.side, s.title])).toEqual([
      [".vl-sidebar nav", "right", helpTopic("cases")!.title],
      [".vl-side-brief", "right", helpTopic("brief")!.title],
      [".vl-toolbar", "bottom", helpTopic("chat")!.title],
      [".vl-capture", "bottom", helpTopic("ranked")!.title],
      [".vl-actionbar", "bottom", helpTopic("sections")!.title],
      [".vl-rows", "right", helpTopic("project")!.title],
      [".vl-rail", "left", helpTopic("today")!.title],
      [".vl-side-recent", "right", helpTopic("recent")!.title],
      [".vl-side-settings", "right", helpTopic("skins")!.title],
    ]);
    expect(TUTORIAL_STEPS[9].body).toBe(helpTopic("skins")!.body);
  });

  it("refuses a step whose topic is missing", () => {
    expect(() => buildTutorialSteps(STEP_SOURCES, HELP_TOPICS.filter((t) => t.id !== "today"))).toThrow(
      'tutorial references unknown help topic "today"',
    );
  });
});

describe("tour layout", () => {
  const hole = holeAround({ left: 100, top: 200, width: 50, height: 40 });

  it("grows the target by 6 px and dims around it", () => {
    expect(hole).toEqual({ left: 94, top: 194, width: 62, height: 52 });
    expect(dimPanels(hole, 1000, 700)).toEqual([
      { left: 0, top: 0, width: 1000, height: 194 },
      { left: 0, top: 246, width: 1000, height: 454 },
      { left: 0, top: 194, width: 94, height: 52 },
      { left: 156, top: 194, width: 844, height: 52 },
    ]);
    expect(dimPanels(null, 1000, 700)).toEqual([{ left: 0, top: 0, width: 1000, height: 700 }]);
    expect(dimPanels(holeAround({ left: 0, top: 0, width: 0, height: 0 }), 1000, 700)[0].height).toBe(0);
  });

  it.each([
    ["centred step", "centre", hole, 1000, 700, null],
    ["no hole", "right", null, 1000, 700, null],
    ["right of the hole", "right", hole, 1000, 700, { left: 172, top: 194 }],
    ["right, held inside the window", "right", { left: 800, top: 600, width: 100, height: 50 }, 1000, 700, { left: 644, top: 440 }],
    ["left of the hole", "left", { left: 800, top: 100, width: 100, height: 50 }, 1000, 700, { left: 444, top: 100 }],
    ["left, held at the margin", "left", hole, 1000, 700, { left: 16, top: 194 }],
    ["below the hole", "bottom", hole, 1000, 700, { left: 94, top: 262 }],
    ["above a hole that ends at 500 in a 700 px window", "bottom", { left: 10, top: 400, width: 300, height: 100 }, 1000, 700, { left: 16, top: 154 }],
  ] as const)("card %s", (_, side, box, width, height, position) => {
    expect(cardPosition(side, box, width, height)).toEqual(position);
  });
});
