// The names of the program's own commands that the pages call, spelled once, with what each takes
// and answers. (The events between the pages are named in shared/panel/protocol.ts.) Names only, no
// imports: the panel page loads its page-API modules lazily, and this module must not pull them in.
// The lint rules refuse a command's name spelled anywhere else in the pages, and the native test
// `page_commands_test` checks this list against the commands the program grants to a page.

/** The program's commands called from the pages, by the name the dispatcher knows. */
export const COMMANDS = {
  // the shell
  getApiKey: "get_api_key",
  setApiKey: "set_api_key",
  autostartIsEnabled: "autostart_is_enabled",
  autostartEnable: "autostart_enable",
  autostartDisable: "autostart_disable",
  setTitlebarColors: "set_titlebar_colors",
  // backups
  backupDatabase: "backup_database",
  backupDatabaseLabeled: "backup_database_labeled",
  // the wallpaper
  saveWallpaperPng: "save_wallpaper_png",
  applyWallpaperOverlay: "apply_wallpaper_overlay",
  restoreOriginalWallpaper: "restore_original_wallpaper",
  // the panel
  panelShouldShow: "panel_should_show",
  panelWorkArea: "panel_work_area",
  panelPlace: "panel_place",
  panelPlaceTween: "panel_place_tween",
  panelPlaceStop: "panel_place_stop",
  panelHide: "panel_hide",
  panelGlance: "panel_glance",
  panelClaim: "panel_claim",
  panelButtonDown: "panel_button_down",
  // dictation
  dictationAvailable: "dictation_available",
  dictationModels: "dictation_models",
  dictationInstallModel: "dictation_install_model",
  dictationStart: "dictation_start",
  dictationStop: "dictation_stop",
  dictationCancel: "dictation_cancel",
  dictationLevel: "dictation_level",
} as const;

export type CommandName = (typeof COMMANDS)[keyof typeof COMMANDS];

/** A rectangle in physical pixels, as the panel commands take it. */
type Rect = { x: number; y: number; w: number; h: number };

/** A spring of the panel's animated moves. */
type Spring = { mass: number; tension: number; friction: number; clamp: boolean };

/** A speech model as the back end lists it (`bytes`: the model file's exact size). */
export type DictationModel = { id: string; label: string; bytes: number; installed: boolean };

/** What each command takes (`null`: nothing) and answers. */
export interface CommandTypes {
  get_api_key: { args: null; result: string };
  set_api_key: { args: { key: string }; result: null };
  autostart_is_enabled: { args: null; result: boolean };
  autostart_enable: { args: null; result: null };
  autostart_disable: { args: null; result: null };
  set_titlebar_colors: { args: { caption: number; text: number }; result: null };
  backup_database: { args: { targetVersion: number }; result: string | null };
  backup_database_labeled: { args: { label: string }; result: string | null };
  save_wallpaper_png: { args: { bytes: number[] }; result: null };
  apply_wallpaper_overlay: { args: null; result: null };
  restore_original_wallpaper: { args: { legacyPath: string | null }; result: null };
  panel_should_show: { args: null; result: boolean };
  panel_work_area: { args: null; result: number[] };
  panel_place: { args: Rect; result: null };
  panel_place_tween: { args: Rect & { sx: Spring; sy: Spring; immediate: boolean }; result: null };
  panel_place_stop: { args: null; result: null };
  panel_hide: { args: null; result: null };
  panel_glance: { args: null; result: null };
  panel_claim: { args: null; result: null };
  panel_button_down: { args: null; result: boolean };
  dictation_available: { args: null; result: boolean };
  dictation_models: { args: null; result: DictationModel[] };
  dictation_install_model: { args: { id: string }; result: null };
  dictation_start: { args: { language: string | null }; result: null };
  dictation_stop: { args: null; result: { text: string } };
  dictation_cancel: { args: null; result: null };
  dictation_level: { args: null; result: number };
}

/** The arguments a call of command `N` passes: none, or its argument object. */
export type CommandArgs<N extends CommandName> = CommandTypes[N]["args"] extends null ? [] : [CommandTypes[N]["args"]];
export type CommandResult<N extends CommandName> = CommandTypes[N]["result"];
