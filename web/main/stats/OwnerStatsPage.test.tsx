// @vitest-environment jsdom
// The owner statistics page on the hosted-service stand-in: its views and roll-up in PostgreSQL,
// readable by the analytics owner only.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { until } from "../../test/aiTestBed";
import { syncTestBed } from "../../test/syncTestBed";
import { ServicesProvider } from "../services/pageServices";
import { OwnerStatsPage, utcDay } from "./OwnerStatsPage";
import { STATS_COLUMNS } from "./statsSource";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const bed = syncTestBed();
let root: Root;
beforeEach(() => {
  document.body.innerHTML = '<div id="root"></div>';
  root = createRoot(document.getElementById("root")!);
  // Answers of the network land outside act(); React says so on the console.
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  act(() => root.unmount());
  vi.restoreAllMocks();
});

/** Day `n` days before 2027-03-31. */
const dayBefore = (n: number) => new Date(Date.UTC(2027, 2, 31 - n)).toISOString().slice(0, 10);

async function seedDays(count: number) {
  await bed.standin.sql(
    `INSERT INTO private.daily_stats (day, dau_total, downloads, tasks_created)
     SELECT DATE '2027-03-31' - n, 100 + n, CASE WHEN n = 1 THEN NULL ELSE n END, 7 FROM generate_series(0, ${count - 1}) n`,
  );
  await bed.standin.sql(`INSERT INTO private.daily_screen VALUES
    ('2027-03-31', 'desktop', 'brief', 12, 59400), ('2027-03-31', 'mobile', 'list', 40, 150000),
    ('2027-03-30', 'desktop', 'settings', 3, 60000)`);
  await bed.standin.sql(`INSERT INTO private.daily_hour VALUES ('2027-03-31', 14, 6), ('2027-03-31', 9, 11)`);
  await bed.standin.sql(`INSERT INTO private.daily_country VALUES ('2027-03-31', 'DE', 4), ('2027-03-31', 'NZ', 9)`);
}

async function asOwner(): Promise<string> {
  const userId = await bed.connect();
  await bed.standin.sql("INSERT INTO private.analytics_owner VALUES (%s)", [userId]);
  return userId;
}

const show = () =>
  act(async () =>
    root.render(
      <ServicesProvider services={bed.services}>
        <OwnerStatsPage />
      </ServicesProvider>,
    ),
  );
const text = (selector: string) => document.querySelector(selector)?.textContent ?? null;
const button = (label: string) => [...document.querySelectorAll<HTMLButtonElement>("button")].find((b) => b.textContent === label)!;
const bodyRows = () => [...document.querySelectorAll<HTMLTableRowElement>(".vl-stats-table tbody tr")];
const cards = (): Array<[string | null, string[], string | null]> =>
  [...document.querySelectorAll(".vl-stats-card")].map((card) => [
    card.querySelector("h2")!.textContent,
    [...card.querySelectorAll("li")].map((li) => [...li.children].map((c) => c.textContent).join(" | ")),
    card.querySelector(".vl-stats-empty")?.textContent ?? null,
  ]);
const settled = (check: () => boolean, what: string) => until(check, what);

describe("who may read", () => {
  it("signed out: only the message, the headings and a disabled export", async () => {
    await show();
    expect(text(".vl-stats-message")).toBe("Sign in to Sync to load private analytics.");
    expect([...document.querySelectorAll("th")].map((th) => th.textContent)).toEqual(STATS_COLUMNS.map(([, h]) => h));
    expect(bodyRows()).toEqual([]);
    expect(button("Export CSV").disabled).toBe(true);
    expect([text(".vl-stats-kicker"), text(".vl-stats-title"), text(".vl-stats-lede")]).toEqual([
      "Private · owner only",
      "Usage statistics",
      "UTC days; opening-hour bars use each device's local clock.",
    ]);
  });

  it("an account that is not the owner sees the service's refusal, for the days and for the roll-up", async () => {
    await bed.connect();
    await seedDays(3);
    await show();
    await settled(() => text(".vl-stats-message") === "permission denied for the usage statistics", "the refusal");
    expect(bodyRows()).toEqual([]);
    const rpc = () => bed.standin.sql("SELECT count(*)::int AS n FROM private.daily_stats");
    const before = await rpc();
    act(() => button("Refresh today").click());
    await settled(() => !button("Refresh today").disabled, "the roll-up to end");
    expect(text(".vl-stats-message")).toBe("permission denied for the usage statistics");
    expect(await rpc()).toEqual(before);
  });
});

describe("the owner", () => {
  it("sees the newest 90 days, 0 for a missing figure, and the selected day's breakdowns", async () => {
    await asOwner();
    await seedDays(91);
    await show();
    await settled(() => bodyRows().length === 90 && cards()[0][1].length === 2, "the days and breakdowns");
    expect(bodyRows()[0].cells[0].textContent).toBe("2027-03-31");
    expect(bodyRows()[89].cells[0].textContent).toBe(dayBefore(89));
    const downloads = STATS_COLUMNS.findIndex(([c]) => c === "downloads");
    expect(bodyRows()[1].cells[downloads].textContent).toBe("0");
    expect(bodyRows()[2].cells[downloads].textContent).toBe("2");
    expect(bodyRows()[0].getAttribute("aria-selected")).toBe("true");
    expect(text(".vl-stats-message")).toBeNull();
    expect(cards()).toEqual([
      ["Mean screen time", ["mobile · list | 3m", "desktop · brief | 59s"], null],
      ["Opens by local hour", ["09:00 | 11", "14:00 | 6"], null],
      ["Active countries", ["NZ | 9", "DE | 4"], null],
    ]);

    act(() => bodyRows()[1].click());
    await settled(() => cards()[0][1].length === 1, "the other day's breakdowns");
    expect(bodyRows()[1].getAttribute("aria-selected")).toBe("true");
    expect(cards()).toEqual([
      ["Mean screen time", ["desktop · settings | 1m"], null],
      ["Opens by local hour", [], "No data"],
      ["Active countries", [], "No data"],
    ]);
  });

  it("without rolled-up days says so; 'Refresh today' rolls today up and loads again", async () => {
    await asOwner();
    await bed.standin.sql("INSERT INTO private.daily_stats (day) VALUES (DATE '2020-01-01')");
    await bed.standin.sql("DELETE FROM private.daily_stats");
    await show();
    await settled(() => text(".vl-stats-message") === "No rolled-up usage yet. Refresh today after the first event arrives.", "the empty days");
    expect(button("Export CSV").disabled).toBe(true);
    act(() => button("Refresh today").click());
    await settled(() => bodyRows().length === 1, "today's row");
    expect(bodyRows()[0].cells[0].textContent).toBe(utcDay());
    expect(text(".vl-stats-message")).toBeNull();
  });

  it("exports the days through the save dialog to the chosen file; a cancelled dialog writes nothing", async () => {
    await asOwner();
    await seedDays(2);
    const written: unknown[] = [];
    let chosen: string | null = null;
    bed.db.bridge.reply("plugin:dialog|save", () => chosen);
    bed.db.bridge.reply("plugin:fs|write_text_file", (args) => void written.push(args));
    await show();
    await settled(() => bodyRows().length === 2, "the days");

    act(() => button("Export CSV").click());
    await settled(() => bed.db.bridge.calls.some((c) => c.cmd === "plugin:dialog|save"), "the dialog");
    expect(written).toEqual([]);
    expect(bed.db.bridge.calls.find((c) => c.cmd === "plugin:dialog|save")!.args).toEqual({
      options: {
        title: "Export Yoxel analytics",
        defaultPath: `yoxel-analytics-${utcDay()}.csv`,
        filters: [{ name: "CSV spreadsheet", extensions: ["csv"] }],
      },
    });

    chosen = "/home/me/stats.csv";
    act(() => button("Export CSV").click());
    await settled(() => text(".vl-stats-message") === "CSV exported.", "the export");
    expect(written).toHaveLength(1);
    const { path, data } = written[0] as { path: string; data: string };
    expect(path).toBe("/home/me/stats.csv");
    const lines = data.split("\r\n");
    expect(lines[0].split(",")).toEqual(["day", ...STATS_COLUMNS.slice(1).map(([c]) => c)]);
    expect(lines.slice(1)).toEqual([
      // day, dau_desktop, dau_mobile, dau_total, ... downloads (14th), ... tasks_created (16th)
      `2027-03-31,,,100,,,,,,,,,,0,,7,,,,,`,
      `2027-03-30,,,101,,,,,,,,,,,,7,,,,,`,
      "",
    ]);
  });
});
