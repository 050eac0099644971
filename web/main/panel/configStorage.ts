// The panel configuration in the settings table: rows "panel.*", stored on this device only (none
// of these keys is synced).
import { clampCardWidth, clampNoteSize, decodePanelConfig, encodePanelConfig, panelDefaults, type SettingRow } from "../../shared/panel/config";
import type { PanelConfig, PanelZone } from "../../shared/panel/protocol";
import { database } from "../data/db";
import { flashSave } from "../data/settings";

const WRITE = "INSERT OR REPLACE INTO settings (key,value) VALUES ($1,$2)";

const write = (key: string, value: string) => database().execute(WRITE, [key, value]);

/** The stored configuration; a failed read is logged and answers the defaults. Never rejects. */
export async function loadPanelConfig(): Promise<PanelConfig> {
  try {
    const rows = await database().select<SettingRow>("SELECT key, value FROM settings WHERE key LIKE 'panel.%'");
    return decodePanelConfig(rows);
  } catch (error) {
    console.error("panel: could not load config, using defaults", error);
    return panelDefaults();
  }
}

/**
 * Writes all thirteen rows, one after the other, then flashes "saved". A failed write flashes
 * "failed" and rejects with its error; the rows written before it stay.
 */
export async function savePanelConfig(config: PanelConfig): Promise<void> {
  try {
    for (const { key, value } of encodePanelConfig(config)) await write(key, value);
  } catch (error) {
    flashSave("failed");
    throw error;
  }
  flashSave("saved");
}

export async function saveCardWidth(width: number): Promise<void> {
  await write("panel.cardW", String(clampCardWidth(width)));
}

export async function saveNoteSize(step: number): Promise<void> {
  await write("panel.noteSize", String(clampNoteSize(step)));
}

/** Writes the dot position (rounded), the zone and whether it snapped, in that order. */
export async function savePanelPosition(x: number, y: number, zone: PanelZone, snapped: boolean): Promise<void> {
  await write("panel.posX", String(Math.round(x)));
  await write("panel.posY", String(Math.round(y)));
  await write("panel.zone", zone);
  await write("panel.snapped", String(snapped));
}
