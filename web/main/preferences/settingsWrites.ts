// How the settings page changes a setting: the store first, so the change shows and holds for this
// run at once; the stored value after, without waiting. A write the database refuses is logged
// (and flashed by the settings store); the store keeps the new value.
import { PanelConfigStore, type PanelConfig } from "../data/panelConfigStore";
import { saveSetting, type AppSettings } from "../data/settings";
import { useStore } from "../data/store";
import { savePanelConfig } from "../panel/configStorage";
import { refreshWallpaper, reportWallpaperFailure, turnWallpaperOff } from "../wallpaper/wallpaper";

export function writeSetting<K extends keyof AppSettings>(key: K, value: AppSettings[K]): void {
  useStore.getState().setSettings({ [key]: value } as Pick<AppSettings, K>);
  saveSetting(key, value).catch((error) => console.error(`settings: could not save ${key}`, error));
}

/** Merges `changes` into the panel's configuration (the bridge hands it on) and stores all of it. */
export function writePanelConfig(changes: Partial<PanelConfig>): void {
  const store = PanelConfigStore.getState();
  store.patchConfig(changes);
  savePanelConfig(PanelConfigStore.getState().config).catch((error) => console.error("panel: could not save settings", error));
}

/**
 * The wallpaper overlay switch: on paints every task of every case onto the desktop, off puts the
 * user's own wallpaper back. A failure is reported (reportWallpaperFailure); the switch keeps its
 * position.
 */
export function writeWallpaperOverlay(on: boolean): void {
  writeSetting("wallpaperOverlay", on);
  const done = on ? refreshWallpaper(useStore.getState().tasks) : turnWallpaperOff();
  done.catch((error) => reportWallpaperFailure(on ? "wallpaper: could not paint the overlay" : "wallpaper: could not restore", error));
}
