// @vitest-environment jsdom
import { Blob as NodeBlob } from "node:buffer";
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { makeTask as task } from "../../test/tasks";
import { PanelConfigStore } from "../data/panelConfigStore";
import { useStore } from "../data/store";
import { WALLPAPER_RECORD_LOST, WALLPAPER_RECORD_LOST_TOAST } from "../wallpaper/wallpaper";
import { choose, click, notesOf, openSettings, row, switchIn, type SettingsBed } from "./settingsTestBed";

let bed: SettingsBed;
let errors: ReturnType<typeof vi.spyOn>;
beforeEach(async () => {
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
  bed = await openSettings("briefing");
});
afterEach(async () => {
  await bed.stop();
  vi.restoreAllMocks();
});

const titles = () => [...document.querySelectorAll(".vl-settings-row-title")].map((t) => t.textContent);
const button = (text: string) => [...document.querySelectorAll<HTMLButtonElement>("button")].find((b) => b.textContent === text)!;
const wallpaperCommands = () => bed.t.bridge.calls.map((c) => c.cmd).filter((c) => c.includes("wallpaper"));

it("lists the rows in order and writes each briefing setting", async () => {
  expect(titles()).toEqual([
    "Items in the brief",
    "Show notes in the brief",
    "Close the Brief screen on its own",
    "Wallpaper overlay",
    "Show snoozed in briefing",
    "Marks follow priority",
    "Auto AI ranking",
    "Floating panel",
    "Show it when you log in",
    "Speak your notes",
    "Shortcut",
    "When you are not using it",
    "What the panel can do",
    "Resize the note pad",
    "Show it now",
  ]);
  const size = row("Items in the brief").querySelector("select")!;
  expect([...size.options].map((o) => o.textContent)).toEqual(["1 item", ...Array.from({ length: 9 }, (_, i) => `${i + 2} items`)]);
  choose(size, "4");
  const toggles: Array<[string, string]> = [
    ["Show notes in the brief", "briefShowNotes"],
    ["Close the Brief screen on its own", "briefAutoClose"],
    ["Show snoozed in briefing", "showSnoozedInBriefing"],
    ["Marks follow priority", "marksFollowPriority"],
    ["Auto AI ranking", "autoAiRanking"],
  ];
  const before = toggles.map(([title]) => switchIn(row(title)).getAttribute("aria-checked") === "true");
  for (const [title] of toggles) click(switchIn(row(title)));
  await vi.waitFor(async () => expect(await bed.stored(toggles[4][1])).toBe(String(!before[4])));
  expect(await bed.stored("briefMax")).toBe("4");
  for (const [i, [, key]] of toggles.entries()) expect(await bed.stored(key)).toBe(String(!before[i]));
  expect(notesOf(row("Show snoozed in briefing"))).toEqual([]);
});

describe("the wallpaper overlay", () => {
  it("switched on paints the top tasks of every case; switched off puts the user's wallpaper back", async () => {
    const painted: string[] = [];
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(
      () => ({ fillRect() {}, fillText: (text: string) => painted.push(text) }) as never,
    );
    vi.spyOn(HTMLCanvasElement.prototype, "toBlob").mockImplementation((done: BlobCallback) =>
      done(new NodeBlob([new Uint8Array([0x89, 0x50])]) as unknown as Blob),
    );
    useStore.setState({ tasks: [task("a", { title: "In Tasks", caseId: "tasks" }), task("b", { title: "In Home", caseId: "home" })] });
    const overlay = () => switchIn(row("Wallpaper overlay"));
    click(overlay());
    expect(overlay().getAttribute("aria-checked")).toBe("true");
    await vi.waitFor(() => expect(wallpaperCommands()).toEqual(["save_wallpaper_png", "apply_wallpaper_overlay"]));
    expect(painted).toEqual(expect.arrayContaining(["In Tasks", "In Home"]));
    expect(await bed.stored("wallpaperOverlay")).toBe("true");

    bed.t.bridge.reply("restore_original_wallpaper", () => {
      throw "no original wallpaper backup was found";
    });
    click(overlay());
    await vi.waitFor(() => expect(wallpaperCommands().slice(2)).toEqual(["restore_original_wallpaper"]));
    expect(overlay().getAttribute("aria-checked")).toBe("false");
    expect(await bed.stored("wallpaperOverlay")).toBe("false");
    await vi.waitFor(() =>
      expect(errors).toHaveBeenCalledWith("wallpaper: could not restore", "no original wallpaper backup was found"),
    );
  });

  it("says in a toast when the record of the user's own wallpaper was lost, and only then", async () => {
    const overlay = () => switchIn(row("Wallpaper overlay"));
    const switchedOn = () => act(() => useStore.setState({ settings: { ...useStore.getState().settings, wallpaperOverlay: true } }));
    switchedOn();
    useStore.setState({ toast: null });
    bed.t.bridge.reply("restore_original_wallpaper", () => {
      throw "no original wallpaper backup was found";
    });
    click(overlay());
    await vi.waitFor(() => expect(errors).toHaveBeenCalledWith("wallpaper: could not restore", "no original wallpaper backup was found"));
    expect(useStore.getState().toast).toBeNull();

    switchedOn();
    bed.t.bridge.reply("restore_original_wallpaper", () => {
      throw WALLPAPER_RECORD_LOST;
    });
    click(overlay());
    await vi.waitFor(() => expect(useStore.getState().toast?.text).toBe(WALLPAPER_RECORD_LOST_TOAST));
    expect(errors).toHaveBeenCalledWith("wallpaper: could not restore", WALLPAPER_RECORD_LOST);
  });
});

describe("the floating panel", () => {
  const panelRows = () => PanelConfigStore.getState().config;

  it("while off disables what needs the panel, but not the shortcut, the resting state or the actions", async () => {
    click(switchIn(row("Floating panel")));
    expect(panelRows().enabled).toBe(false);
    await vi.waitFor(async () => expect(await bed.stored("panel.enabled")).toBe("false"));
    expect(notesOf(row("Floating panel"))[1]).toBe(
      'Switched off. The shortcut and "Show panel" below do nothing until you turn this back on.',
    );
    for (const title of ["Show it when you log in", "Speak your notes", "Resize the note pad"])
      expect(switchIn(row(title)).disabled).toBe(true);
    expect(button("Show panel").disabled).toBe(true);
    expect(row("Shortcut").querySelector<HTMLButtonElement>(".vl-hotkey")!.disabled).toBe(false);

    click(button("A small dot"));
    click(button("Hidden"));
    expect(panelRows().rest).toBe("hidden");
    const actions = [...row("What the panel can do").querySelectorAll<HTMLButtonElement>("button")];
    expect(actions.map((a) => [a.textContent, a.getAttribute("aria-pressed")])).toEqual([
      ["Tick off", "true"],
      ["Snooze", "true"],
      ["Begin", "true"],
      ["Note", "false"],
    ]);
  });

  it("actions: off removes, on appends at the end, and the last one stays", async () => {
    const press = (label: string) => click(button(label));
    press("Note");
    expect(panelRows().actions).toEqual(["tick", "snooze", "begin", "note"]);
    for (const label of ["Tick off", "Snooze", "Begin"]) press(label);
    expect(panelRows().actions).toEqual(["note"]);
    press("Note");
    expect(panelRows().actions).toEqual(["note"]);
    press("Tick off");
    expect(panelRows().actions).toEqual(["note", "tick"]);
    await vi.waitFor(async () => expect(await bed.stored("panel.actions")).toBe("note,tick"));
  });

  it("mentions the double-tap delay only while dictation and the panel are on", async () => {
    const delay = () => notesOf(row("Speak your notes")).length === 2;
    const dictation = panelRows().dictation;
    if (!dictation) click(switchIn(row("Speak your notes")));
    expect(delay()).toBe(true);
    click(switchIn(row("Floating panel")));
    expect(delay()).toBe(false);
  });

  it("'Show panel' that cannot show says so", async () => {
    bed.t.bridge.reply("panel_should_show", () => false);
    click(button("Show panel"));
    await bed.settle();
    expect(useStore.getState().toast?.text).toBe("Not now — your desktop is showing something full-screen, or in a quiet mode.");
  });

  it("a failed save is logged with the panel's text", async () => {
    bed.t.bridge.reply("plugin:sql|execute", () => {
      throw "disk I/O error";
    });
    click(switchIn(row("Resize the note pad")));
    await vi.waitFor(() => expect(errors).toHaveBeenCalledWith("panel: could not save settings", "disk I/O error"));
  });
});
