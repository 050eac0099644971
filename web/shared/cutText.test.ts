import { describe, expect, it } from "vitest";
import { cutText, wellFormed } from "./cutText";

const a = (n: number) => "a".repeat(n);

describe("cutText", () => {
  it.each([
    ["a short text", "kept", "kept", 10],
    ["an emoji across the limit", `${a(499)}😀`, a(499), 500],
    ["an emoji ending exactly at the limit", `${a(498)}😀b`, `${a(498)}😀`, 500],
    ["a skin tone after its emoji", `${a(497)}👍🏽`, a(497), 500],
    ["a family joined by zero-width joiners", `${a(495)}👩‍👩‍👧x`, a(495), 500],
    ["a flag (two regional indicators)", `${a(497)}🇫🇷`, a(497), 500],
    ["two flags, the second across the limit", `${a(493)}🇫🇷🇩🇪`, `${a(493)}🇫🇷`, 500],
    ["a letter with a combining accent", `${a(499)}e\u0301`, a(499), 500],
    ["a Hangul syllable in jamo", `${a(498)}\u1112\u1161\u11AB`, a(498), 500],
    ["CJK, one unit per character", "漢".repeat(501), "漢".repeat(500), 500],
    ["CJK from beyond the basic plane", "𠀀".repeat(3), "𠀀", 3],
  ])("%s", (_, text, cut, max) => {
    const got = cutText(text, max);
    expect(got).toBe(cut);
    expect(got.length).toBeLessThanOrEqual(max);
    expect(got.isWellFormed()).toBe(true);
  });

  it.each([
    ["emoji counted one each", "😀".repeat(61), "😀".repeat(60)],
    ["an emoji with its skin tone counted once", `${a(59)}👍🏽x`, `${a(59)}👍🏽`],
    ["a flag counted once", `${"🇫🇷".repeat(60)}🇩🇪`, "🇫🇷".repeat(60)],
  ])("counting characters: %s", (_, text, cut) => {
    expect(cutText(text, 60, "characters")).toBe(cut);
  });

  // The cut looks only at the stretch before the limit; it must agree with segmenting the whole text.
  const wholeWalk = (text: string, max: number) => {
    let end = 0;
    for (const { segment } of new Intl.Segmenter(undefined, { granularity: "grapheme" }).segment(text)) {
      if (end + segment.length > max) break;
      end += segment.length;
    }
    return text.slice(0, end);
  };
  it.each([
    ["mixed scripts and emoji", "Héllo, 👩‍👩‍👧 🇫🇷🇩🇪 한국어 ก้ำ e\u0301 漢字 👍🏽 1️⃣ \u0600١ क्षि\n".repeat(3)],
    ["flags beyond the look-back", "🇫🇷".repeat(300)],
    ["one letter under a thousand accents", `x${"\u0301".repeat(1200)}y`],
  ])("agrees with segmenting the whole text at every limit: %s", (_, text) => {
    const limits = text.length < 400 ? Array.from({ length: text.length }, (_, i) => i) : [999, 1000, 1001, 1002];
    for (const max of limits) expect([max, cutText(text, max)]).toEqual([max, wholeWalk(text, max)]);
  });
});

it("wellFormed replaces only lone surrogates", () => {
  expect(wellFormed("a\ud83db \udc00 😀")).toBe("a\ufffdb \ufffd 😀");
});
