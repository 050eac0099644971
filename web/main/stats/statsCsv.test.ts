import { describe, expect, it } from "vitest";
import { csvCell, durationText, statsCsv } from "./statsCsv";

describe("csvCell", () => {
  it.each([
    [undefined, ""],
    [null, ""],
    [0, "0"],
    [-5, "'-5"],
    [12.5, "12.5"],
    [true, "true"],
    ["2027-01-05", "2027-01-05"],
    ["=SUM(A1:A9)", "'=SUM(A1:A9)"],
    ["+1", "'+1"],
    ["@cmd", "'@cmd"],
    ["\tlooks blank", "'\tlooks blank"],
    ["\rfirst", "\"'\rfirst\""],
    ["Berlin, DE", '"Berlin, DE"'],
    ['say "hi"', '"say ""hi"""'],
    ["two\nlines", '"two\nlines"'],
    ["-a,b", "\"'-a,b\""],
    ["plain - middle", "plain - middle"],
  ])("%j is written %j", (value, cell) => {
    expect(csvCell(value)).toBe(cell);
  });
});

describe("statsCsv", () => {
  it("is empty without rows", () => {
    expect(statsCsv([])).toBe("");
  });

  it("heads with the first row's fields in its order and ends every line with CR LF", () => {
    const rows = [
      { day: "2027-01-05", dau_total: 12, note: "a, b" },
      { note: "x", day: "2027-01-04", downloads: 3 },
    ];
    expect(statsCsv(rows)).toBe('day,dau_total,note\r\n2027-01-05,12,"a, b"\r\n2027-01-04,,x\r\n');
  });
});

describe("durationText", () => {
  it.each([
    [0, "0s"],
    [59_400, "59s"],
    [59_600, "60s"],
    [60_000, "1m"],
    [150_000, "3m"],
    [3_599_999, "60m"],
  ])("%d ms is %s", (ms, text) => {
    expect(durationText(ms)).toBe(text);
  });
});
