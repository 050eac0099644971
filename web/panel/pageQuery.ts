// The panel page's address parameters, read once at start. The program opens panel.html without
// any; they serve the preview (`mock`), which runs the page without the back end for looks and
// screenshots: panel.html?mock&mode=glance&rows=5, &surface=note, &mode=receipt.
import { panelDefaults } from "../shared/panel/config";
import {
  isPanelMode,
  PANEL_SURFACES,
  PANEL_ZONES,
  type PanelConfig,
  type PanelMode,
  type PanelSnapshot,
  type PanelSurface,
  type PanelZone,
} from "../shared/panel/protocol";

export interface PanelPageQuery {
  /** Preview: no subscriptions, ready, intents, geometry, placement, height check or drags. */
  preview: boolean;
  /** The defaults with `rest` and `zone` from the query. */
  config: PanelConfig;
  surface: PanelSurface;
  /** The preview's mode ("glance" when absent). */
  mode: PanelMode;
  /** Set as the root's skin at every render. */
  skin: string | null;
  /** The preview's first transcript (the stub dictation adapter's), when given. */
  said: string | null;
  /** The preview's sample row count, when given as a whole number. */
  rows: number | null;
}

export function readPanelQuery(search: string): PanelPageQuery {
  const q = new URLSearchParams(search);
  const config = panelDefaults();
  const rest = q.get("rest");
  if (rest === "hidden" || rest === "pill") config.rest = rest;
  const zone = q.get("zone");
  if ((PANEL_ZONES as readonly string[]).includes(zone ?? "")) config.zone = zone as PanelZone;
  const surface = q.get("surface");
  const mode = q.get("mode");
  const rows = q.get("rows");
  return {
    preview: q.has("mock"),
    config,
    surface: (PANEL_SURFACES as readonly string[]).includes(surface ?? "") ? (surface as PanelSurface) : "brief",
    mode: isPanelMode(mode) ? mode : "glance",
    skin: q.get("skin") || null,
    said: q.get("said"),
    rows: rows !== null && /^[0-9]+$/.test(rows) ? Number(rows) : null,
  };
}

const SAMPLE_ROWS = [
  { title: "Call the plumber back", time: "09:00", reason: "Starts 09:00" },
  { title: "Send the invoice to Marta", reason: "You pinned this" },
  { title: "Pick up the dry cleaning", time: "17:30" },
];

/** The fixed snapshot of the preview; `rows` repeats the three sample rows N times over. */
export function sampleSnapshot(rows: number | null): PanelSnapshot {
  const sample =
    rows === null
      ? SAMPLE_ROWS.map((row, i) => ({ id: `s${i}`, done: false, ...row }))
      : Array.from({ length: rows }, (_, i) => ({ id: `m${i}`, done: false, ...SAMPLE_ROWS[i % SAMPLE_ROWS.length] }));
  return {
    dateLine: "Saturday, 1 August",
    rows: sample,
    hidden: rows === null ? 4 : Math.max(0, 8 - rows),
    empty: { headline: "Nothing waiting.", note: "Say something into the panel and it lands here." },
    engine: "mechanical",
    done: 1,
    total: 8,
    briefMax: rows === null ? 3 : Math.max(1, rows),
    notes: {
      tabs: [
        { id: "n1", title: "Groceries", body: "- [ ] milk\n- [ ] bread\n- [x] coffee" },
        { id: "n2", title: "Talk with Sam", body: "Ask about the move.\nBring the keys back." },
      ],
      history: [
        { id: "h1", kind: "recovered", label: "No connection", text: "remind me to renew the passport", at: "2026-08-01T08:12:00.000Z" },
        { id: "h2", kind: "deleted", label: "Old list", text: "Old list\nbatteries", at: "2026-07-31T17:40:00.000Z" },
      ],
    },
  };
}
