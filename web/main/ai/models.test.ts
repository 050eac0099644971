import { describe, expect, it } from "vitest";
import { cooldownFor, COOLDOWN_MS, FREE_MODELS, modelOrder } from "./models";

const [m1, m2, m3, m4] = FREE_MODELS.map((m) => m.id);
const NOW = 1_700_000_000_000;

describe("model order", () => {
  it.each([
    ["no preference: all four in order", "", {}, [m1, m2, m3, m4]],
    ["a listed model and those after it", m3, {}, [m3, m4]],
    ["an unlisted model first, then all four", "vendor/own-model", {}, ["vendor/own-model", m1, m2, m3, m4]],
    ["a model cooling down goes last", "", { [m1]: NOW + 1 }, [m2, m3, m4, m1]],
    ["cooling models keep their order at the end", "", { [m3]: NOW + 5, [m1]: NOW + 9 }, [m2, m4, m1, m3]],
    ["a cool-down ending now is over", m2, { [m2]: NOW }, [m2, m3, m4]],
    ["a cooling preferred model is still tried, last", m3, { [m3]: NOW + 1 }, [m4, m3]],
  ])("%s", (_, preferred, until, expected) => {
    expect(modelOrder(preferred, new Map(Object.entries(until)), NOW)).toEqual(expected);
  });
});

describe("cool-downs by status", () => {
  it.each([
    [429, COOLDOWN_MS.rateLimited],
    [400, COOLDOWN_MS.gone],
    [404, COOLDOWN_MS.gone],
    [408, COOLDOWN_MS.unwell],
    [500, COOLDOWN_MS.unwell],
    [503, COOLDOWN_MS.unwell],
    [401, null],
    [403, null],
    [undefined, null],
  ])("status %s", (status, expected) => {
    expect(cooldownFor(status)).toBe(expected);
  });
});
