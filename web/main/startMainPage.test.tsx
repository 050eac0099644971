// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, beforeEach, expect, it, vi } from "vitest";
import { startMainPage, SETTINGS_LOAD_FAILED_NOTE } from "./startMainPage";
import { removeFakeBridge, type FakeBridge } from "../test/fakeBridge";
import { installSqlHostBridge, SqlHost } from "../test/sqlHost";
import { Database } from "../platform/sql";
import { migrateDatabase, newerSchemaMessage } from "./data/migrations";
import { initialMainState, useStore } from "./data/store";
import { createPageServices } from "./assembly";
import type { PageServices } from "./services/pageServices";
import { LAYOUTS } from "./shell/layouts";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: SqlHost;
let bridge: FakeBridge;
let errors: ReturnType<typeof vi.spyOn>;
let services: PageServices;
// The page loads its layout's script while it starts; so do these tests, before they count time.
beforeAll(() => Promise.all([LAYOUTS.classic.preload(), LAYOUTS.golden.preload()]));
beforeEach(() => {
  host = new SqlHost();
  bridge = installSqlHostBridge(host);
  bridge.reply("plugin:event|listen", () => 9);
  bridge.reply("backup_database", () => `${host.folder}/vorlane.pre-v14.bak`);
  bridge.reply("plugin:webview|load_deferred", () => null);
  document.body.innerHTML = '<div id="root"></div>';
  services = createPageServices();
  act(() => useStore.setState(initialMainState()));
  bridge.reply("plugin:notification|is_permission_granted", () => true);
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(async () => {
  // Whether the interface was drawn or the failure page painted, the held-back panel page is asked
  // for after that first paint.
  await vi.waitFor(() => expect(bridge.calls.map((c) => c.cmd)).toContain("plugin:webview|load_deferred"));
  services.telemetry.stop();
  removeFakeBridge();
  vi.restoreAllMocks();
  await host.stop();
});

const commands = () => bridge.calls.filter((c) => !c.cmd.startsWith("plugin:sql|"));
/** The start-up's own commands: the panel bridge and the hotkeys talk on the bus and to the shortcut service. */
const startupCommands = () =>
  commands()
    .map((c) => c.cmd)
    // The held-back panel page is asked for after the first paint (see afterEach).
    .filter((cmd) => !cmd.startsWith("plugin:event|") && !cmd.startsWith("plugin:global-shortcut|"))
    .filter((cmd) => cmd !== "plugin:webview|load_deferred");
const listenersOf = (event: string) =>
  bridge.calls.filter((c) => c.cmd === "plugin:event|listen" && (c.args as { event: string }).event === event);
/** Starts the page and waits until the layout behind the Brief is drawn (a frame after the Brief). */
async function startAndDraw(root: HTMLElement): Promise<void> {
  await act(() => startMainPage(root, services));
  await layoutDrawn(root);
}
const layoutDrawn = (root: HTMLElement) =>
  vi.waitFor(async () => {
    await act(() => new Promise<void>((done) => setTimeout(done, 20)));
    expect(root.querySelector(".vl-shell .vl-main")).not.toBeNull();
  });
const userVersion = async () =>
  (await host.request("select", { db: "sqlite:vorlane.db", query: "PRAGMA user_version", values: [] })) as unknown[];

it("creates and migrates a new database (nothing to back up), loads the store, shows the window and draws", async () => {
  const root = document.getElementById("root")!;
  await act(() => startMainPage(root, services));
  // The Brief is drawn alone; the layout behind it from the frame after the Brief's.
  expect(root.querySelector("[role=dialog][aria-label='Login briefing']")).not.toBeNull();
  expect(root.querySelector(".vl-shell .vl-main")).toBeNull();
  await layoutDrawn(root);
  expect(await userVersion()).toEqual([{ user_version: 14 }]);
  // A new database has nothing to back up. The window was placed by native code; the page only
  // shows it (again, for a reload).
  expect(startupCommands()[0]).toBe("plugin:window|show");
  expect(root.querySelector(".vl-shell .vl-wordmark")?.textContent).toBe("Yoxel");
  expect([...root.querySelectorAll(".vl-side-cases .vl-side-name")].map((e) => e.textContent)).toEqual(["Tasks"]);
  expect(document.documentElement.dataset).toMatchObject({ skin: "daylight", shell: "classic" });
  expect(useStore.getState().settings.skin).toBe("daylight");
  await vi.waitFor(() =>
    expect(commands().filter((c) => c.cmd === "plugin:notification|notify").map((c) => c.args)).toEqual([
      { options: { title: "Yoxel", body: "Your briefing is ready - 0 tasks." } },
    ]),
  );
  // The root starts the panel bridge, which listens for the panel.
  expect(listenersOf("vl://panel-ready").length).toBeGreaterThan(0);
});

it("draws the layout at once when the Brief closes before the frame after it came (a hidden window paints none)", async () => {
  // The panel's login summon closes the Brief and hides the window as the page starts; WebKit runs
  // no frame callback for a hidden page, so the layout must not wait for one.
  const held: FrameRequestCallback[] = [];
  const frames = vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => held.push(callback));
  const root = document.getElementById("root")!;
  await act(() => startMainPage(root, services));
  expect(root.querySelector("[role=dialog][aria-label='Login briefing']")).not.toBeNull();
  expect(root.querySelector(".vl-shell .vl-main")).toBeNull();
  await act(async () => useStore.getState().setBriefingOpen(false));
  expect(root.querySelector(".vl-shell .vl-main")).not.toBeNull();
  // Opened again, the Brief is drawn over the layout, which stays.
  await act(async () => useStore.getState().setBriefingOpen(true));
  expect([!!root.querySelector("[role=dialog][aria-label='Login briefing']"), !!root.querySelector(".vl-shell .vl-main")]).toEqual([true, true]);
  // The window shows again: its frames come.
  frames.mockRestore();
  await act(async () => held.forEach((callback) => callback(performance.now())));
});

it("starts telemetry after the first paint, recording what the first frames recorded after its own events", async () => {
  const root = document.getElementById("root")!;
  await startAndDraw(root);
  // The Brief and the onboarding over it recorded that they were shown while they were drawn,
  // before telemetry started.
  const queued = async () =>
    ((await host.request("select", { db: "sqlite:vorlane.db", query: "SELECT name FROM telemetry_outbox ORDER BY queued_at, rowid", values: [] })) as {
      name: string;
    }[]).map((r) => r.name);
  await vi.waitFor(async () => expect((await queued()).slice(0, 4)).toEqual(["first_open", "app_open", "briefing_shown", "onboarding_seen"]));
});

it("asks no backup for a current database and counts what it holds", async () => {
  const db = await Database.load("sqlite:vorlane.db");
  await migrateDatabase(db, async () => {});
  for (const [id, status] of [["a", "open"], ["b", "open"], ["c", "done"]]) {
    await db.execute("INSERT INTO task (id,title,status,created_at,updated_at) VALUES ($1,$1,$2,$3,$3)", [id, status, new Date().toISOString()]);
  }
  await db.execute("INSERT INTO cases (id,name,position,updated_at) VALUES ('w','Work',1,'')");
  const root = document.getElementById("root")!;
  await startAndDraw(root);
  expect(commands().map((c) => c.cmd)).not.toContain("backup_database");
  const sidebar = [...root.querySelectorAll(".vl-side-cases .vl-side-item")].map((e) => [
    e.querySelector(".vl-side-name")?.textContent,
    e.querySelector(".vl-side-count")?.textContent,
  ]);
  expect(sidebar).toEqual([["Tasks", "2"], ["Work", ""]]);
});

it.each([
  ["the backup of an older database fails", "could not back up the database: No space left on device (os error 28)", async () => {
    const db = await Database.load("sqlite:vorlane.db");
    await db.execute("CREATE TABLE task (id TEXT PRIMARY KEY, title TEXT NOT NULL)");
    bridge.reply("backup_database", () => {
      throw "could not back up the database: No space left on device (os error 28)";
    });
  }],
  ["the database is from a newer release", `Error: ${newerSchemaMessage(15)}`, async () => {
    const db = await Database.load("sqlite:vorlane.db");
    await db.execute("PRAGMA user_version = 15");
  }],
])("paints the failure page, shows the window and stops when %s", async (_, text, arrange) => {
  await arrange();
  const root = document.getElementById("root")!;
  const started = startMainPage(root, services);
  await expect(started).rejects.toBeDefined();
  expect(root.textContent).toBe(`Vorlane could not open its local database.${text}`);
  expect(root.querySelector("h1")).toBeNull();
  expect(commands().map((c) => c.cmd)).toContain("plugin:window|show");
  expect(commands().map((c) => c.cmd)).not.toContain("plugin:event|listen");
  expect(errors.mock.calls[0][0]).toBe("Vorlane: failed to open database");
});

it("runs on the store's start values with a note when the settings cannot be read", async () => {
  const db = await Database.load("sqlite:vorlane.db");
  await migrateDatabase(db, async () => {});
  await db.execute("DROP TABLE settings");
  const root = document.getElementById("root")!;
  await startAndDraw(root);
  const logged = errors.mock.calls.map((c) => String(c[0])).filter((text) => text.startsWith("Vorlane:"));
  expect(logged).toEqual([
    "Vorlane: launch normalization failed (app continues)",
    "Vorlane: failed to load settings, using defaults",
  ]);
  expect(useStore.getState()).toMatchObject({ settingsLoadFailed: true, aiNote: SETTINGS_LOAD_FAILED_NOTE });
  expect(document.documentElement.dataset.skin).toBe("editorial");
  expect(root.textContent).toContain(SETTINGS_LOAD_FAILED_NOTE);
});

it("still draws when the window cannot be shown", async () => {
  bridge.reply("plugin:window|show", () => {
    throw "no window";
  });
  const root = document.getElementById("root")!;
  await startAndDraw(root);
  expect(root.querySelector(".vl-shell")).not.toBeNull();
  expect(root.querySelector(".vl-rail .vl-grid-port")).not.toBeNull();
  expect(errors).toHaveBeenCalledWith("Vorlane: could not show the main window", "no window");
});
