import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { migratedTestDatabase, type TestDatabase } from "../../test/sqlDatabase";
import { loadSettings, SaveFlash, saveSetting, SETTINGS_DEFAULTS, SETTINGS_START } from "./settings";
import { ValidationError } from "./validation";

let t: TestDatabase;
beforeEach(async () => {
  t = await migratedTestDatabase();
  SaveFlash.setState({ outcome: null, seq: 0 });
});
afterEach(async () => {
  await t.stop();
});

const store = (key: string, value: string) =>
  t.handle.execute("INSERT OR REPLACE INTO settings (key,value) VALUES ($1,$2)", [key, value]);
const stored = async (key: string) =>
  (await t.handle.select<{ value: string }>("SELECT value FROM settings WHERE key=$1", [key]))[0]?.value;
const outbox = () => t.handle.select<{ entity: string; entity_id: string; payload: string }>("SELECT entity, entity_id, payload FROM outbox");

describe("loadSettings", () => {
  it("fills the defaults for keys without a row; the store's start value differs only in skin and chatCapture", async () => {
    await t.handle.execute("DELETE FROM settings");
    expect(await loadSettings()).toEqual(SETTINGS_DEFAULTS);
    const differing = Object.keys(SETTINGS_DEFAULTS).filter(
      (k) => SETTINGS_DEFAULTS[k as keyof typeof SETTINGS_DEFAULTS] !== SETTINGS_START[k as keyof typeof SETTINGS_START],
    );
    expect(differing.sort()).toEqual(["chatCapture", "skin"]);
  });

  it.each([
    ["briefMax", "25", 10],
    ["briefMax", "0", 1],
    ["briefMax", "x", 3],
    ["briefMax", "4 rows", 4],
    ["pendingArchiveDays", "9999", 9999],
    ["pendingArchiveDays", "-2", 30],
    ["skin", "midnight", "daylight"],
    ["skin", "eink", "eink"],
    ["shell", "golden", "golden"],
    ["shell", "Golden", "classic"],
    ["uiScale", "50", 70],
    ["uiScale", "250", 200],
    ["briefShowNotes", "1", false],
    ["briefShowNotes", "true", true],
    ["autofillDefault", "yes", false],
    ["activeCaseId", "c-42", "c-42"],
  ])("reads a stored %s of %j as %j", async (key, value, expected) => {
    await store(key, value);
    await store("panel.enabled", "1"); // not a key of AppSettings: ignored here
    const settings = await loadSettings();
    expect(settings[key as keyof typeof settings]).toEqual(expected);
    expect(settings).not.toHaveProperty("panel.enabled");
  });
});

describe("saveSetting", () => {
  it.each([
    ["briefMax", 25, "briefMax must be between 1 and 10"],
    ["briefMax", 3.5, "briefMax must be an integer"],
    ["briefMax", "-1", "briefMax must be an integer"],
    ["pendingArchiveDays", "0", "pendingArchiveDays must be between 1 and 3650"],
    ["pendingArchiveDays", "1e3", "pendingArchiveDays must be an integer"],
    ["aiModel", "m".repeat(201), "aiModel is too long"],
    ["activeCaseId", "c".repeat(2001), "setting value is too long"],
    ["skin", null, "setting value must be a string"],
  ])("refuses %s = %j with %j, storing and flashing nothing", async (key, value, message) => {
    const before = await stored(key);
    const error = await saveSetting(key, value).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ValidationError);
    expect((error as ValidationError).message).toBe(message);
    expect((error as ValidationError).name).toBe("ValidationError");
    expect(await stored(key)).toBe(before);
    expect(SaveFlash.getState()).toMatchObject({ outcome: null, seq: 0 });
  });

  it("stores the text of booleans and numbers, queueing only the synced keys, and flashes saved", async () => {
    t.handle.outbox.set({ ownerKey: "owner", onChange: () => {} });
    await saveSetting("briefShowNotes", true);
    expect(await stored("briefShowNotes")).toBe("true");
    expect(await outbox()).toEqual([]);
    await saveSetting("briefMax", 4);
    expect(await stored("briefMax")).toBe("4");
    const rows = await outbox();
    expect(rows.map((r) => [r.entity, r.entity_id])).toEqual([["setting", "briefMax"]]);
    expect(JSON.parse(rows[0].payload)).toMatchObject({ key: "briefMax", value: "4" });
    expect(SaveFlash.getState()).toMatchObject({ outcome: "saved", seq: 2 });
  });

  it("flashes failed and rejects with the database's error when the write fails", async () => {
    await t.handle.execute("DROP TABLE settings");
    await expect(saveSetting("uiScale", 120)).rejects.toBe("no such table: settings");
    expect(SaveFlash.getState()).toMatchObject({ outcome: "failed", seq: 1 });
  });
});
