// The user's settings: key/value texts in the settings table, read into the typed AppSettings and
// saved one key at a time (validated, stored, queued for sync when the key is synced).
import { create } from "zustand";
import { database } from "./db";
import { enqueueOutbox, nowIso } from "./outbox";
import { validateSetting } from "./validation";

export type Skin = "daylight" | "editorial" | "clone" | "eink" | "terminal" | "luxury";
export type Shell = "classic" | "golden";

export interface AppSettings {
  activeCaseId: string;
  aiModel: string;
  autoAiRanking: boolean;
  autofillDefault: boolean;
  briefAutoClose: boolean;
  briefMax: number;
  briefShowNotes: boolean;
  chatCapture: boolean;
  matrixEnabled: boolean;
  marksFollowPriority: boolean;
  onboardingDone: boolean;
  pendingArchiveDays: number;
  shell: Shell;
  showSnoozedInBriefing: boolean;
  skin: Skin;
  tutorialDone: boolean;
  uiScale: number;
  wallpaperOverlay: boolean;
}

/** What `loadSettings` fills in for a key without a row. */
export const SETTINGS_DEFAULTS: Readonly<AppSettings> = {
  activeCaseId: "tasks",
  aiModel: "openai/gpt-oss-20b:free",
  autoAiRanking: false,
  autofillDefault: true,
  briefAutoClose: true,
  briefMax: 3,
  briefShowNotes: false,
  chatCapture: true,
  matrixEnabled: false,
  marksFollowPriority: false,
  onboardingDone: false,
  pendingArchiveDays: 30,
  shell: "classic",
  showSnoozedInBriefing: false,
  skin: "daylight",
  tutorialDone: false,
  uiScale: 100,
  wallpaperOverlay: false,
};

/** The store's start value: in force only when the settings could not be loaded at all. */
export const SETTINGS_START: Readonly<AppSettings> = { ...SETTINGS_DEFAULTS, chatCapture: false, skin: "editorial" };

const BOOLEAN_KEYS = new Set<keyof AppSettings>([
  "wallpaperOverlay", "autoAiRanking", "autofillDefault", "briefAutoClose", "briefShowNotes", "chatCapture",
  "matrixEnabled", "showSnoozedInBriefing", "marksFollowPriority", "onboardingDone", "tutorialDone",
]);
const NAMED_SKINS = new Set(["clone", "eink", "terminal", "luxury", "editorial"]);

/** The settings kept in step with the account. */
export const SYNCED_SETTING_KEYS = ["pendingArchiveDays", "briefMax"] as const;

export const isSyncedSetting = (key: string): boolean => (SYNCED_SETTING_KEYS as readonly string[]).includes(key);

const isSettingsKey = (key: string): key is keyof AppSettings => Object.hasOwn(SETTINGS_DEFAULTS, key);

const clamp = (n: number, min: number, max: number) => Math.min(max, Math.max(min, n));

/** The typed value of setting `key` stored as `text`; unreadable text gives the key's default. */
export function parseSetting<K extends keyof AppSettings>(key: K, text: string): AppSettings[K] {
  const leading = parseInt(text, 10);
  let value: unknown;
  if (BOOLEAN_KEYS.has(key)) value = text === "true";
  else if (key === "shell") value = text === "golden" ? "golden" : "classic";
  else if (key === "skin") value = NAMED_SKINS.has(text) ? text : "daylight";
  else if (key === "pendingArchiveDays") value = Number.isFinite(leading) && leading > 0 ? leading : 30;
  else if (key === "briefMax") value = Number.isFinite(leading) ? clamp(leading, 1, 10) : 3;
  else if (key === "uiScale") value = Number.isFinite(leading) ? clamp(leading, 70, 200) : 100;
  else value = text; // activeCaseId, aiModel
  return value as AppSettings[K];
}

/** Every setting: the stored ones parsed, the rest at their defaults. Rejects with the SQL service's error. */
export async function loadSettings(): Promise<AppSettings> {
  const rows = await database().select<{ key: string; value: string }>("SELECT * FROM settings");
  const settings: AppSettings = { ...SETTINGS_DEFAULTS };
  for (const { key, value } of rows) {
    if (isSettingsKey(key)) (settings as unknown as Record<string, unknown>)[key] = parseSetting(key, String(value));
  }
  return settings;
}

/** The outcome of the last settings save, for the settings page. */
export interface SaveFlashState {
  outcome: "saved" | "failed" | null;
  seq: number;
  flash(outcome: "saved" | "failed"): void;
  clear(): void;
}

export const SaveFlash = create<SaveFlashState>()((set) => ({
  outcome: null,
  seq: 0,
  flash: (outcome) => set((s) => ({ outcome, seq: s.seq + 1 })),
  clear: () => set({ outcome: null }),
}));

export function flashSave(outcome: "saved" | "failed" = "saved"): void {
  SaveFlash.getState().flash(outcome);
}

/**
 * Saves one setting: the value as text (true → "true", 7 → "7"), validated, stored, and queued
 * for sync when the key is synced. Rejects with a ValidationError (nothing stored, nothing
 * flashed) or with the database's error (after flashing failed). Does not touch the store.
 */
export async function saveSetting(key: string, value: unknown): Promise<void> {
  const text = typeof value === "string" ? value : typeof value === "boolean" || typeof value === "number" ? String(value) : value;
  const clean = validateSetting(key, text);
  try {
    await database().execute("INSERT OR REPLACE INTO settings (key,value) VALUES ($1,$2)", [key, clean]);
    if (isSyncedSetting(key)) await enqueueOutbox("setting", key, "upsert", { key, value: clean, updatedAt: nowIso() });
  } catch (error) {
    flashSave("failed");
    throw error;
  }
  flashSave("saved");
}
