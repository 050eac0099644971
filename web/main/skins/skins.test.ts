// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, removeFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { applyTitlebarColors, colourToBgr, SKINS } from "./skins";

describe("colours as 0x00BBGGRR", () => {
  it.each([
    ["#faf8f3", 0xf3f8fa],
    ["  #0E0D0B ", 0x0b0d0e],
    ["abc", 0xccbbaa],
    ["#fff", 0xffffff],
    ["#000000", 0],
    ["#12345", null],
    ["#1234567", null],
    ["##123456", null],
    ["#12345g", null],
    ["rgb(0, 0, 0)", null],
    ["", null],
  ])("%j gives %s", (text, value) => {
    expect(colourToBgr(text)).toBe(value);
  });

  it("gives each skin's title bar the caption and text of its palette", () => {
    const bar = SKINS.map((s) => [s.id, colourToBgr(s.swatch.bg), colourToBgr(s.swatch.text)]);
    expect(bar).toEqual([
      ["daylight", 0xf3f8fa, 0x171c1f],
      ["editorial", 0x0b0d0e, 0xe4edf2],
      ["clone", 0x000000, 0xffffff],
      ["eink", 0xf2f7f7, 0x1f2220],
      ["terminal", 0x141210, 0xc9d3d6],
      ["luxury", 0x10100f, 0xe8eff2],
    ]);
  });
});

describe("applying the title-bar colours", () => {
  let bridge: FakeBridge;
  let warnings: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    bridge = installFakeBridge();
    warnings = vi.spyOn(console, "warn").mockImplementation(() => {});
  });
  afterEach(() => {
    removeFakeBridge();
    warnings.mockRestore();
    document.documentElement.removeAttribute("style");
  });
  const root = (bg: string, text: string) => {
    document.documentElement.style.setProperty("--vl-bg", bg);
    document.documentElement.style.setProperty("--vl-text", text);
  };

  it("sends the computed background as the caption and the text colour as the text", async () => {
    root(" #000000", "#ffffff");
    await applyTitlebarColors();
    expect(bridge.calls).toEqual([{ cmd: "set_titlebar_colors", args: { caption: 0, text: 16777215 } }]);
  });

  it.each([
    ["a background that is no plain hex colour", "rgb(0,0,0)", "#fff"],
    ["a text colour that is missing", "#000", ""],
  ])("sends nothing for %s", async (_, bg, text) => {
    root(bg, text);
    await applyTitlebarColors();
    expect(bridge.calls).toEqual([]);
  });

  it("only warns when the window refuses", async () => {
    root("#faf8f3", "#1f1c17");
    bridge.reply("set_titlebar_colors", () => {
      throw "the window has no client-side title bar";
    });
    await expect(applyTitlebarColors()).resolves.toBeUndefined();
    expect(warnings).toHaveBeenCalledWith("titlebar colour not applied", "the window has no client-side title bar");
  });
});
