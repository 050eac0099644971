// The six skins: the picker's table, and the main window's title bar coloured to match the skin
// that is applied.
import { callProgram, COMMANDS } from "../services/program";
import type { Skin } from "../data/settings";

export interface SkinChoice {
  id: Skin;
  name: string;
  note: string;
  /** The swatch: background, text, accent, hairline. */
  swatch: { bg: string; text: string; accent: string; hair: string };
}

/** In the picker's order. */
export const SKINS: readonly SkinChoice[] = [
  {
    id: "daylight",
    name: "Daylight",
    note: "Bright paper, serif headlines",
    swatch: { bg: "#faf8f3", text: "#1f1c17", accent: "#a4690f", hair: "rgba(31,28,23,0.20)" },
  },
  {
    id: "editorial",
    name: "Editorial",
    note: "Warm dark, serif headlines",
    swatch: { bg: "#0e0d0b", text: "#f2ede4", accent: "#e9a23b", hair: "rgba(242,237,228,0.14)" },
  },
  {
    id: "clone",
    name: "Clone",
    note: "True black, plain sans",
    swatch: { bg: "#000000", text: "#ffffff", accent: "#0a84ff", hair: "rgba(255,255,255,0.16)" },
  },
  {
    id: "eink",
    name: "E-ink",
    note: "Calm paper light",
    swatch: { bg: "#f7f7f2", text: "#20221f", accent: "#687568", hair: "rgba(32,34,31,0.20)" },
  },
  {
    id: "terminal",
    name: "Terminal",
    note: "Quiet shell, mono",
    swatch: { bg: "#101214", text: "#d6d3c9", accent: "#e2a13c", hair: "rgba(214,211,201,0.15)" },
  },
  {
    id: "luxury",
    name: "Luxury",
    note: "Onyx and champagne gold",
    swatch: { bg: "#0f1010", text: "#f2efe8", accent: "#d7bd82", hair: "rgba(221,204,166,0.22)" },
  },
];

/**
 * A hexadecimal colour ("#abc", "#aabbcc", either case, surrounding space allowed) as the window
 * system's 0x00BBGGRR number; null for anything else.
 */
export function colourToBgr(text: string): number | null {
  let hex = text.trim();
  if (hex.startsWith("#")) hex = hex.slice(1);
  if (hex.length === 3) hex = [...hex].map((digit) => digit + digit).join("");
  if (!/^[0-9a-fA-F]{6}$/.test(hex)) return null;
  const [r, g, b] = [0, 2, 4].map((at) => parseInt(hex.slice(at, at + 2), 16));
  return b * 65536 + g * 256 + r;
}

/**
 * Colours the main window's title bar from the root element's computed `--vl-bg` (the caption)
 * and `--vl-text`; sends nothing when either is not a plain hexadecimal colour. A refusal is only
 * logged.
 */
export async function applyTitlebarColors(root: HTMLElement = document.documentElement): Promise<void> {
  const style = getComputedStyle(root);
  const caption = colourToBgr(style.getPropertyValue("--vl-bg"));
  const text = colourToBgr(style.getPropertyValue("--vl-text"));
  if (caption === null || text === null) return;
  try {
    await callProgram(COMMANDS.setTitlebarColors, { caption, text });
  } catch (error) {
    console.warn("titlebar colour not applied", error);
  }
}
