import { expect, it } from "vitest";
import { PANEL_MODES, type PanelMode } from "../shared/panel/protocol";
import { commandEvent, normalizePanelMode, panelModeAfter, type PanelEvent } from "./modeMachine";

// Every event from every mode, with rest "pill" (resting form "dot") and "hidden".
const TABLE: Record<PanelEvent, Partial<Record<PanelMode, PanelMode | "R">> & { else: PanelMode | "R" | "same" }> = {
  summon: { listening: "listening", transcribing: "transcribing", glance: "glance", active: "active", else: "glance" },
  dismiss: { else: "R" },
  click: { glance: "active", active: "active", else: "same" },
  hover: { dot: "rail", else: "same" },
  unhover: { rail: "R", else: "same" },
  escape: { active: "glance", hidden: "hidden", else: "R" },
  blur: { active: "glance", else: "same" },
  dictate: { listening: "listening", transcribing: "transcribing", else: "listening" },
  "dictate-stop": { listening: "transcribing", else: "same" },
  transcribed: { listening: "receipt", transcribing: "receipt", else: "same" },
  "receipt-expire": { receipt: "R", else: "same" },
  edit: { receipt: "active", else: "same" },
  note: { else: "active" },
  filed: { listening: "listening", transcribing: "transcribing", else: "receipt" },
  setup: { else: "glance" },
};

const cases = Object.entries(TABLE).flatMap(([event, row]) =>
  PANEL_MODES.flatMap((from) =>
    (["pill", "hidden"] as const).map((rest) => {
      const to = row[from] ?? row.else;
      const resting: PanelMode = rest === "pill" ? "dot" : "hidden";
      const expected = to === "R" ? resting : to === "same" ? from : to;
      return [event as PanelEvent, from, rest, expected] as const;
    }),
  ),
);

it.each(cases)("%s from %s (rest %s) gives %s", (event, from, rest, to) => {
  expect(panelModeAfter(from, event, rest)).toBe(to);
});

it.each<[Parameters<typeof commandEvent>[0], PanelMode, PanelEvent]>([
  ["toggle", "listening", "dictate-stop"],
  ["toggle", "glance", "dismiss"],
  ["toggle", "active", "dismiss"],
  ["toggle", "transcribing", "summon"],
  ["toggle", "dot", "summon"],
  ["dictate-start", "glance", "dictate"],
  ["dictate-stop", "dot", "dictate-stop"],
  ["summon", "rail", "summon"],
])("the command %s in %s is the event %s", (kind, mode, event) => {
  expect(commandEvent(kind, mode)).toBe(event);
});

it.each<[PanelMode, boolean, "pill" | "hidden", PanelMode]>([
  ["glance", false, "pill", "hidden"],
  ["hidden", true, "pill", "dot"],
  ["dot", true, "hidden", "hidden"],
  ["listening", true, "hidden", "listening"],
])("a configuration normalises %s (enabled %s, rest %s) to %s", (mode, enabled, rest, to) => {
  expect(normalizePanelMode(mode, { enabled, rest })).toBe(to);
});
