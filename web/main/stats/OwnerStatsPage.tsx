// The owner's usage statistics: the rolled-up days as a table, three breakdowns of the selected
// day, a roll-up of today on demand and a CSV export of the table.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { save } from "../../platform/dialog";
import { writeTextFile } from "../../platform/fs";
import { useServices } from "../services/pageServices";
import { hostedStatsSource } from "./hostedStats";
import { durationText, statsCsv } from "./statsCsv";
import { STATS_COLUMNS, type CountryUsers, type HourOpens, type ScreenTime, type StatsRow, type StatsSource } from "./statsSource";
import "../ui/button.css";
import "../ui/surface.css";
import "./stats.css";

const NO_CLIENT = "Sign in to Sync to load private analytics.";
const NO_ROWS = "No rolled-up usage yet. Refresh today after the first event arrives.";

/** The service's error as the page shows it: its message text. */
function messageOf(error: unknown): string {
  if (error && typeof error === "object" && "message" in error) return String((error as { message: unknown }).message);
  return String(error);
}

/** Today's UTC date as year-month-day. */
export function utcDay(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}

interface Breakdowns {
  screens: ScreenTime[];
  hours: HourOpens[];
  countries: CountryUsers[];
}

const EMPTY: Breakdowns = { screens: [], hours: [], countries: [] };

/** The page, over the hosted-service client when there is one (sync set up and signed in). */
export function OwnerStatsPage() {
  const client = useServices().hosted.syncClient();
  const source = useMemo(() => (client ? hostedStatsSource(client) : null), [client]);
  return <OwnerStatsView source={source} />;
}

export function OwnerStatsView({ source }: { source: StatsSource | null }) {
  const [rows, setRows] = useState<StatsRow[]>([]);
  const [selected, setSelected] = useState<string | null>(null);
  const [breakdowns, setBreakdowns] = useState<Breakdowns>(EMPTY);
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState(source ? "" : NO_CLIENT);
  const selectedRef = useRef<string | null>(null);

  const load = useCallback(async () => {
    if (!source) return;
    setBusy(true);
    let days: StatsRow[];
    try {
      days = await source.days();
    } catch (error) {
      setMessage(messageOf(error));
      return;
    } finally {
      setBusy(false);
    }
    setRows(days);
    setMessage(days.length === 0 ? NO_ROWS : "");
    if (selectedRef.current === null && days.length > 0) {
      selectedRef.current = String(days[0].day);
      setSelected(selectedRef.current);
    }
  }, [source]);

  useEffect(() => {
    void load();
  }, [load]);

  useEffect(() => {
    if (!source || selected === null) return;
    let current = true;
    const quietly = <T,>(read: Promise<T[]>) => read.catch(() => [] as T[]);
    void Promise.all([quietly(source.screens(selected)), quietly(source.hours(selected)), quietly(source.countries(selected))]).then(
      ([screens, hours, countries]) => {
        if (current) setBreakdowns({ screens, hours, countries });
      },
    );
    return () => {
      current = false;
    };
  }, [source, selected]);

  const refresh = async () => {
    if (!source) return;
    setBusy(true);
    try {
      await source.refreshToday();
    } catch (error) {
      setBusy(false);
      setMessage(messageOf(error));
      return;
    }
    setBusy(false);
    await load();
  };

  const exportCsv = async () => {
    const path = await save({
      title: "Export Yoxel analytics",
      defaultPath: `yoxel-analytics-${utcDay()}.csv`,
      filters: [{ name: "CSV spreadsheet", extensions: ["csv"] }],
    });
    if (!path) return;
    // A failing write is not caught here: it reaches the page's report of unhandled failures.
    await writeTextFile(path, statsCsv(rows));
    setMessage("CSV exported.");
  };

  const pick = (day: string) => {
    selectedRef.current = day;
    setSelected(day);
  };

  return (
    <div className="vl-stats">
      <header className="vl-stats-head">
        <div>
          <p className="vl-stats-kicker">Private · owner only</p>
          <h1 className="vl-stats-title">Usage statistics</h1>
          <p className="vl-stats-lede">UTC days; opening-hour bars use each device's local clock.</p>
        </div>
        <div className="vl-stats-actions">
          <button type="button" className="vl-pill vl-stats-btn" disabled={busy} onClick={() => void refresh()}>
            Refresh today
          </button>
          <button type="button" className="vl-pill vl-stats-btn" disabled={rows.length === 0} onClick={() => void exportCsv()}>
            Export CSV
          </button>
        </div>
      </header>
      {message ? (
        <p className="vl-stats-message" role="status">
          {message}
        </p>
      ) : null}
      <div className="vl-stats-table-wrap">
        <table className="vl-stats-table">
          <thead>
            <tr>
              {STATS_COLUMNS.map(([column, heading]) => (
                <th key={column} scope="col">
                  {heading}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {rows.map((day) => {
              const id = String(day.day);
              return (
                <tr
                  key={id}
                  className={id === selected ? "is-active" : undefined}
                  aria-selected={id === selected}
                  onClick={() => pick(id)}
                >
                  {STATS_COLUMNS.map(([column]) => (
                    <td key={column}>{String(day[column] ?? 0)}</td>
                  ))}
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
      {selected !== null && source ? (
        <div className="vl-stats-cards">
          <StatsCard
            title="Mean screen time"
            lines={breakdowns.screens.map((s) => [`${s.platform} · ${s.screen}`, durationText(s.mean_ms)])}
          />
          <StatsCard
            title="Opens by local hour"
            lines={breakdowns.hours.map((h) => [`${String(h.hour).padStart(2, "0")}:00`, String(h.app_opens)])}
          />
          <StatsCard title="Active countries" lines={breakdowns.countries.map((c) => [c.country, String(c.active_users)])} />
        </div>
      ) : null}
    </div>
  );
}

/** A breakdown: one line per entry, its label and its figure. */
function StatsCard({ title, lines }: { title: string; lines: Array<[label: string, figure: string]> }) {
  return (
    <section className="vl-surface vl-stats-card">
      <h2 className="vl-stats-card-title">{title}</h2>
      {lines.length === 0 ? (
        <p className="vl-stats-empty">No data</p>
      ) : (
        <ul className="vl-stats-lines">
          {lines.map(([label, figure], i) => (
            <li key={i}>
              <span className="vl-stats-line-label">{label}</span>
              <span className="vl-stats-line-figure">{figure}</span>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
