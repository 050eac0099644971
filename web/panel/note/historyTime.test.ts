import { afterEach, expect, it } from "vitest";
import { historyTimeText } from "./historyTime";

const zone = process.env.TZ;
afterEach(() => {
  process.env.TZ = zone;
});

// 23:30 UTC on 31 July: already 1 August in Berlin, still 31 July in New York.
const AT = "2026-07-31T23:30:00.000Z";

it.each([
  ["Europe/Berlin", "2026-08-01T09:00:00.000Z", "01:30"],
  ["Europe/Berlin", "2026-07-31T21:00:00.000Z", "1 Aug"],
  ["America/New_York", "2026-08-01T09:00:00.000Z", "31 Jul"],
  ["America/New_York", "2026-07-31T21:00:00.000Z", "19:30"],
])("in %s, seen at %s, reads %j", (tz, now, text) => {
  process.env.TZ = tz;
  expect(historyTimeText(AT, new Date(now), "en-GB")).toBe(text);
});

it.each(["", "yesterday", "2026-13-45T99:00:00Z"])("is empty for %j", (at) => {
  expect(historyTimeText(at)).toBe("");
});
