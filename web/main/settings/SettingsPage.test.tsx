// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { SaveFlash } from "../data/settings";
import { useStore } from "../data/store";
import { choose, click, notesOf, openSettings, row, switchIn, tabButton, typeInto, type SettingsBed } from "./settingsTestBed";

let bed: SettingsBed;
let errors: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(async () => {
  await bed.stop();
  errors.mockRestore();
  document.documentElement.removeAttribute("data-skin");
});

const texts = (selector: string) => [...document.querySelectorAll(selector)].map((e) => e.textContent);
const button = (text: string) => [...document.querySelectorAll<HTMLButtonElement>("button")].find((b) => b.textContent === text)!;

describe("the frame", () => {
  it("greets, lists the five tabs and opens on General; a tab rebuilds the sections", async () => {
    bed = await openSettings();
    expect(texts("h1")).toEqual(["Settings."]);
    expect(texts(".vl-settings-lede")).toEqual(["Quiet defaults for the briefing."]);
    expect(document.querySelector('[role="tablist"]')!.getAttribute("aria-label")).toBe("Settings section");
    expect(texts('[role="tab"]')).toEqual(["General", "Briefing", "AI", "Account & Sync", "Advanced"]);
    expect(tabButton("general").getAttribute("aria-selected")).toBe("true");
    expect(texts(".vl-settings-section-title")).toEqual(["Layout", "Skin"]);
    expect(texts(".vl-settings-row-title")).toEqual(["Text size", "Launch at login", "Walkthrough", "Updates"]);

    const panel = document.querySelector('[role="tabpanel"]');
    click(tabButton("account"));
    expect(document.querySelector('[role="tabpanel"] .vl-sync-note')).not.toBeNull();
    expect(document.querySelector('[role="tabpanel"]')).not.toBe(panel);
  });
});

describe("General", () => {
  it("switches the layout with a toast, and does nothing for the current one", async () => {
    bed = await openSettings();
    const layout = document.querySelector('[role="radiogroup"][aria-label="Layout"]')!;
    expect(notesOf(layout.parentElement!)).toEqual(["Sidebar, list, and the day on the right. The layout Yoxel shipped with."]);
    click(button("Classic"));
    await bed.settle();
    expect(useStore.getState().toast).toBeNull();
    expect(await bed.stored("shell")).toBeUndefined();

    click(button("Golden"));
    await bed.settle();
    expect(useStore.getState().settings.shell).toBe("golden");
    expect(await bed.stored("shell")).toBe("golden");
    expect(useStore.getState().toast?.text).toBe("Golden layout on");
    expect(notesOf(layout.parentElement!)[0]).toMatch(/^Your brief, your cases and your day down the left/);
    click(button("Classic"));
    expect(useStore.getState().toast?.text).toBe("Back to the classic layout");
  });

  it("picks a skin: the store, the stored row and the root at once", async () => {
    bed = await openSettings();
    const cards = [...document.querySelectorAll<HTMLButtonElement>(".vl-skin-card")];
    expect(cards.map((c) => [c.querySelector(".vl-skin-name")!.textContent, c.querySelector(".vl-skin-note")!.textContent])).toEqual([
      ["Daylight", "Bright paper, serif headlines"],
      ["Editorial", "Warm dark, serif headlines"],
      ["Clone", "True black, plain sans"],
      ["E-ink", "Calm paper light"],
      ["Terminal", "Quiet shell, mono"],
      ["Luxury", "Onyx and champagne gold"],
    ]);
    expect(cards[1].getAttribute("aria-checked")).toBe("true");
    expect(cards[2].querySelector<HTMLElement>(".vl-skin-swatch")!.style.getPropertyValue("--sk-accent")).toBe("#0a84ff");
    click(cards[4]);
    expect(document.documentElement.getAttribute("data-skin")).toBe("terminal");
    await bed.settle();
    expect(useStore.getState().settings.skin).toBe("terminal");
    expect(await bed.stored("skin")).toBe("terminal");
    expect(cards[4].classList.contains("vl-skin-card-on")).toBe(true);
  });

  it("offers 100% to 140% and shows no entry for a zoom between", async () => {
    useStore.setState((s) => ({ settings: { ...s.settings, uiScale: 95 } }));
    bed = await openSettings();
    useStore.setState((s) => ({ settings: { ...s.settings, uiScale: 95 } }));
    await bed.settle();
    const select = row("Text size").querySelector("select")!;
    const offered = [...select.options].filter((o) => !o.disabled);
    expect(offered.map((o) => o.textContent)).toEqual(["100%", "110%", "120%", "130%", "140%"]);
    expect(offered.some((o) => o.selected)).toBe(false);
    expect(select.value).toBe("");
    choose(select, "120");
    await bed.settle();
    expect(useStore.getState().settings.uiScale).toBe(120);
    expect(await bed.stored("uiScale")).toBe("120");
  });

  it("launch at login: shows the system's answer, flips once at a time and goes back on failure", async () => {
    bed = await openSettings();
    const launch = () => switchIn(row("Launch at login"));
    expect(launch().getAttribute("aria-checked")).toBe("false");
    let registered = false;
    let release: () => void = () => {};
    bed.t.bridge.reply("autostart_enable", () => new Promise<void>((r) => (release = () => ((registered = true), r()))));
    bed.t.bridge.reply("autostart_is_enabled", () => registered);
    click(launch());
    click(launch());
    expect(launch().getAttribute("aria-checked")).toBe("true");
    expect(launch().disabled).toBe(true);
    await act(async () => release());
    expect(launch().getAttribute("aria-checked")).toBe("true");
    expect(launch().disabled).toBe(false);
    expect(bed.t.bridge.calls.filter((c) => c.cmd.startsWith("autostart_")).map((c) => c.cmd)).toEqual([
      "autostart_is_enabled",
      "autostart_enable",
      "autostart_is_enabled",
    ]);

    bed.t.bridge.reply("autostart_disable", () => {
      throw "Permission denied (os error 13)";
    });
    click(launch());
    await bed.settle();
    expect(launch().getAttribute("aria-checked")).toBe("true");
    expect(notesOf(row("Launch at login"))).toEqual([
      "Registers the current executable - run the installed build, not dev, for the real thing.",
      "Could not update launch at login.",
    ]);
  });

  it("replays the tutorial", async () => {
    bed = await openSettings();
    click(button("Replay tutorial"));
    expect(useStore.getState().tutorialOpen).toBe(true);
  });
});

describe("Advanced", () => {
  it("writes whole numbers above 0 from the archive field, the store keeping what the settings refuse", async () => {
    bed = await openSettings("advanced");
    const field = row("Archive pending after (days)").querySelector("input")!;
    expect([field.min, field.max, field.value]).toEqual(["1", "365", "30"]);
    const before = await bed.stored("pendingArchiveDays");
    for (const text of ["0", "-3", "abc", "2.5", ""]) typeInto(field, text);
    await bed.settle();
    expect(await bed.stored("pendingArchiveDays")).toBe(before);
    expect(useStore.getState().settings.pendingArchiveDays).toBe(30);

    typeInto(field, "500");
    await bed.settle();
    expect(await bed.stored("pendingArchiveDays")).toBe("500");
    typeInto(field, "5000");
    await bed.settle();
    expect(useStore.getState().settings.pendingArchiveDays).toBe(5000);
    expect(await bed.stored("pendingArchiveDays")).toBe("500");
    expect(errors).toHaveBeenCalled();
  });

  it("switches the matrix", async () => {
    bed = await openSettings("advanced");
    expect(notesOf(row("Matrix (beta)"))).toEqual(["The Eisenhower 2×2. Parked while we rethink it."]);
    click(switchIn(row("Matrix (beta)")));
    await bed.settle();
    expect(await bed.stored("matrixEnabled")).toBe("true");
    expect(switchIn(row("Matrix (beta)")).textContent).toBe("On");
  });
});

describe("the saved flash", () => {
  it("says Saved for 2.1 s, a failure for 6 s, and a newer outcome starts over", async () => {
    bed = await openSettings();
    vi.useFakeTimers();
    try {
      const flash = () => document.querySelector(".vl-saved-flash")?.textContent ?? null;
      act(() => SaveFlash.getState().flash("saved"));
      expect(flash()).toBe("Saved");
      act(() => vi.advanceTimersByTime(2_000));
      act(() => SaveFlash.getState().flash("saved"));
      act(() => vi.advanceTimersByTime(2_000));
      expect(flash()).toBe("Saved");
      act(() => vi.advanceTimersByTime(100));
      expect(flash()).toBeNull();

      act(() => SaveFlash.getState().flash("failed"));
      expect(flash()).toBe("Could not save — your change is applied but will not survive a restart.");
      expect(document.querySelector(".vl-saved-flash")!.classList.contains("is-failed")).toBe(true);
      act(() => vi.advanceTimersByTime(5_999));
      expect(flash()).not.toBeNull();
      act(() => vi.advanceTimersByTime(1));
      expect(flash()).toBeNull();
      expect(document.querySelector('[role="status"][aria-live="polite"]')).not.toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });
});
