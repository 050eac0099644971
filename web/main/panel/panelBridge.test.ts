// The main window's panel bridge over the program's SQL service and a fake page bridge: what it
// posts, in which order, and what each intent does to the store and the database.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { migratedTestDatabase, type TestDatabase } from "../../test/sqlDatabase";
import type { PanelConfig, PanelSnapshot } from "../../shared/panel/protocol";
import { makeTask } from "../../test/tasks";
import { initialPanelConfigState, PanelConfigStore } from "../data/panelConfigStore";
import type { Task } from "../data/records";
import { createNote, loadNotes, softDeleteNote, updateNote } from "../data/repositories/notes";
import { keepRecovered, loadRecovered } from "../data/repositories/recovered";
import { loadTasks, saveTask } from "../data/repositories/tasks";
import { initialMainState, useStore } from "../data/store";
import { updateTask } from "../tasks/taskOps";
import type { AiClient, RewriteOutcome } from "../ai/client";
import { AiAuthError } from "../ai/errors";
import { tasksReply } from "../../test/serviceStandin";
import { startPanelBridge } from "./panelBridge";
import { SNAPSHOT_MERGE_MS } from "./snapshotPoster";
import { createPageServices } from "../assembly";
import type { PageServices } from "../services/pageServices";

let t: TestDatabase;
let stop: (() => void) | null;
let nextEventId: number;
/** This page's services: the bridge hands the modes the panel reports to its panel control. */
let services: PageServices;

beforeEach(async () => {
  t = await migratedTestDatabase();
  nextEventId = 1;
  t.bridge.reply("plugin:event|listen", () => nextEventId++);
  t.bridge.reply("panel_should_show", () => true);
  useStore.setState(initialMainState());
  PanelConfigStore.setState(initialPanelConfigState());
  services = createPageServices();
  stop = null;
});
afterEach(async () => {
  stop?.();
  vi.restoreAllMocks();
  await t.stop();
});

interface Emitted {
  event: string;
  payload: unknown;
}
const emitted = (): Emitted[] =>
  t.bridge.calls.filter((c) => c.cmd === "plugin:event|emit").map((c) => c.args as Emitted);
const names = (list: Emitted[]) => list.map((e) => e.event.replace("vl://panel-", ""));
const snapshots = () => emitted().filter((e) => e.event === "vl://panel-state").map((e) => e.payload as PanelSnapshot);
const lastSnapshot = () => snapshots().at(-1)!;

const listening = (event: string) =>
  t.bridge.calls.some((c) => c.cmd === "plugin:event|listen" && (c.args as { event: string }).event === event);

/** Delivers an event to every listener the page registered for it, as the platform would. */
function deliver(event: string, payload: unknown) {
  const listeners = t.bridge.calls.filter((c) => c.cmd === "plugin:event|listen" && (c.args as { event: string }).event === event);
  expect(listeners.length).toBeGreaterThan(0);
  for (const call of listeners) {
    const { handler } = call.args as { handler: number };
    t.bridge.deliver(handler, { event, id: 1, payload });
  }
}

/** Starts the bridge and waits until it loaded the configuration, the notes and History. */
async function start() {
  stop = startPanelBridge(services);
  await vi.waitFor(() => expect(emitted().some((e) => e.event === "vl://panel-config")).toBe(true));
  await vi.waitFor(() => expect(listening("vl://panel-intent")).toBe(true));
}

async function seedTasks(...tasks: Task[]) {
  for (const task of tasks) await saveTask(task);
  useStore.getState().setTasks(await loadTasks());
}

const settingRows = () => t.handle.select<{ key: string; value: string }>("SELECT key, value FROM settings WHERE key LIKE 'panel.%' ORDER BY key");

describe("posting", () => {
  it("posts snapshot and skin at once, the configuration once loaded, and answers every ready in order", async () => {
    await t.handle.execute("INSERT INTO settings (key,value) VALUES ('panel.cardW','420')");
    await createNote("Shopping", "milk", "n1");
    const gone = await createNote("", "old words", "n2");
    await softDeleteNote(gone.id);
    useStore.getState().setSettings({ skin: "eink" });

    stop = startPanelBridge(services);
    expect(names(emitted())).toEqual(["state", "skin"]);
    expect(emitted()[1].payload).toBe("eink");
    await vi.waitFor(() => expect(names(emitted())).toContain("config"));
    expect(emitted().find((e) => e.event === "vl://panel-config")!.payload).toMatchObject({ cardW: 420, zone: "bottom" });
    await vi.waitFor(() => expect(lastSnapshot().notes.history).toHaveLength(1));
    expect(lastSnapshot().notes.tabs).toEqual([{ id: "n1", title: "Shopping", body: "milk" }]);

    const before = emitted().length;
    deliver("vl://panel-ready", {});
    expect(names(emitted().slice(before))).toEqual(["config", "skin", "state"]);
  });

  it("does not post a configuration before it is loaded, even to a ready panel", async () => {
    // The configuration's read waits until released.
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    t.bridge.reply("plugin:sql|select", async (args) => {
      if (String((args as { query: string }).query).includes("'panel.%'")) await held;
      return t.host.request("select", args as Record<string, unknown>);
    });
    stop = startPanelBridge(services);
    await vi.waitFor(() => expect(listening("vl://panel-ready")).toBe(true));
    deliver("vl://panel-ready", {});
    expect(names(emitted())).toEqual(["state", "skin", "skin", "state"]);
    release();
    await vi.waitFor(() => expect(names(emitted()).at(-1)).toBe("config"));
  });

  it("posts the skin only when it changed, and the configuration whenever it was replaced", async () => {
    await start();
    const before = emitted().length;
    useStore.getState().setSettings({ skin: "terminal" });
    useStore.getState().setSettings({ briefMax: 4 });
    PanelConfigStore.getState().patchConfig({ zone: "top" });
    PanelConfigStore.getState().setMode("glance");
    await vi.waitFor(() => expect(names(emitted().slice(before))).toContain("state"));
    expect(names(emitted().slice(before))).toEqual(["skin", "config", "state"]);
    expect(lastSnapshot().briefMax).toBe(4);
  });

  it("repeats a pending summon to a panel that announces itself late", async () => {
    await start();
    const summoned = services.panelControl.summonPanelAtLogin();
    await vi.waitFor(() => expect(names(emitted())).toContain("command"));
    const before = emitted().length;
    deliver("vl://panel-ready", {});
    expect(names(emitted().slice(before))).toEqual(["config", "skin", "state", "command"]);
    expect(emitted().at(-1)!.payload).toEqual({ kind: "summon" });
    deliver("vl://panel-intent", { kind: "mode", mode: "dot" });
    expect(await summoned).toBe(true);
    expect(PanelConfigStore.getState().mode).toBe("dot");
    // No longer pending: a later ready is answered without it.
    deliver("vl://panel-ready", {});
    expect(names(emitted()).filter((n) => n === "command")).toHaveLength(2);
  });

  it("merges the posts of 200 saves in a row, and the last state goes out", async () => {
    const tasks = Array.from({ length: 200 }, (_, i) => makeTask(`t${i}`));
    await seedTasks(...tasks);
    await start();
    const before = snapshots().length;
    const began = Date.now();
    for (const task of tasks) await updateTask(task.id, { status: "done" });
    await vi.waitFor(() => expect(lastSnapshot().done).toBe(200));
    await new Promise((r) => setTimeout(r, 120));
    // At most one post per merge window however long the saves took (a loaded machine takes
    // longer, and then rightly posts more often), and the first post at once.
    const windows = Math.ceil((Date.now() - began) / SNAPSHOT_MERGE_MS);
    const posts = snapshots().length - before;
    expect(posts).toBeGreaterThan(0);
    expect(posts).toBeLessThanOrEqual(windows + 1);
    expect(lastSnapshot()).toMatchObject({ rows: [], hidden: 0, done: 200, total: 200 });
  });

  it("ends listening that was still being set up when it stopped", async () => {
    const answers: Array<(id: number) => void> = [];
    t.bridge.reply("plugin:event|listen", () => new Promise<number>((resolve) => answers.push(resolve)));
    const stopNow = startPanelBridge(services);
    await vi.waitFor(() => expect(answers).toHaveLength(2));
    stopNow();
    answers.forEach((answer, i) => answer(70 + i));
    await vi.waitFor(() => expect(t.bridge.calls.filter((c) => c.cmd === "plugin:event|unlisten")).toHaveLength(2));
    expect(t.bridge.calls.filter((c) => c.cmd === "plugin:event|unlisten").map((c) => c.args)).toEqual([
      { event: "vl://panel-ready", eventId: 70 },
      { event: "vl://panel-intent", eventId: 71 },
    ]);
    for (const call of t.bridge.calls.filter((c) => c.cmd === "plugin:event|listen")) {
      expect(t.bridge.isRegistered((call.args as { handler: number }).handler)).toBe(false);
    }
  });
});

describe("intents", () => {
  /** Delivers an intent and waits for the snapshot it (or the store change it made) posts. */
  async function send(intent: object, { snapshot = true } = {}) {
    const before = snapshots().length;
    deliver("vl://panel-intent", intent);
    if (snapshot) await vi.waitFor(() => expect(snapshots().length).toBeGreaterThan(before));
  }

  it("ticks and snoozes a task in the store and the database; a task gone meanwhile only re-posts", async () => {
    await seedTasks(makeTask("a"), makeTask("b"));
    await start();
    const started = Date.now();
    await send({ kind: "tick", id: "a" });
    await send({ kind: "snooze", id: "b" });
    await vi.waitFor(async () => expect((await loadTasks()).map((x) => x.status)).toEqual(["done", "snoozed"]));
    const b = useStore.getState().tasks.find((x) => x.id === "b")!;
    expect(Date.parse(b.remindAt!) - started).toBeGreaterThanOrEqual(3 * 3_600_000);
    expect(Date.parse(b.remindAt!) - started).toBeLessThan(3 * 3_600_000 + 60_000);
    expect(lastSnapshot().rows).toEqual([]);
    expect(lastSnapshot().done).toBe(1);

    await send({ kind: "tick", id: "gone" }, { snapshot: false });
    await new Promise((r) => setTimeout(r, 50));
    expect(useStore.getState().tasks.map((x) => x.status)).toEqual(["done", "snoozed"]);
  });

  it("saves, opens and closes notes; a repeated new note leaves the existing one alone", async () => {
    await start();
    await send({ kind: "note-new", id: "n1" });
    await vi.waitFor(() => expect(useStore.getState().notes.map((n) => n.id)).toEqual(["n1"]));
    await send({ kind: "note-save", id: "n1", body: "## Call _Sam_\nabout the keys" });
    await vi.waitFor(() => expect(useStore.getState().notes[0].title).toBe("Call Sam"));
    expect((await loadNotes())[0]).toMatchObject({ id: "n1", title: "Call Sam", body: "## Call _Sam_\nabout the keys" });

    deliver("vl://panel-intent", { kind: "note-new", id: "n1" });
    await new Promise((r) => setTimeout(r, 50));
    expect((await loadNotes())[0].body).toBe("## Call _Sam_\nabout the keys");
    expect(useStore.getState().notes).toHaveLength(1);

    await send({ kind: "note-close", id: "n1" });
    await vi.waitFor(() => expect(useStore.getState().deletedNotes.map((n) => n.id)).toEqual(["n1"]));
    expect(useStore.getState().notes).toEqual([]);
    await vi.waitFor(() => expect(lastSnapshot().notes.history[0]).toMatchObject({ id: "n1", kind: "deleted", label: "Call Sam" }));
  });

  it("restores from History: a deleted note keeps its id, a failed capture becomes a note and leaves History", async () => {
    const note = await createNote("", "", "old");
    await updateNote(note.id, "Old", "old text");
    await softDeleteNote(note.id);
    const kept = await keepRecovered("dictation", "No connection", "- [ ] renew the passport");
    await start();
    await vi.waitFor(() => expect(useStore.getState().recovered).toHaveLength(1));

    await send({ kind: "history-restore", source: "deleted", id: "old", newId: "old", text: "old text" });
    await send({ kind: "history-restore", source: "recovered", id: kept.id, newId: "fresh", text: kept.text });
    await vi.waitFor(() => expect(useStore.getState().notes.map((n) => n.id)).toEqual(["old", "fresh"]));
    expect(useStore.getState().notes[1]).toMatchObject({ title: "renew the passport", body: "- [ ] renew the passport" });
    await vi.waitFor(() => expect(useStore.getState().recovered).toEqual([]));
    expect(useStore.getState().deletedNotes).toEqual([]);
    expect(await loadRecovered()).toEqual([]);
  });

  it("keeps a failed capture whose new note id is already taken, and dismisses one on request", async () => {
    await createNote("Mine", "keep me", "taken");
    const kept = await keepRecovered("note", "No connection", "the words");
    await start();
    deliver("vl://panel-intent", { kind: "history-restore", source: "recovered", id: kept.id, newId: "taken", text: kept.text });
    await new Promise((r) => setTimeout(r, 50));
    expect((await loadNotes()).map((n) => [n.id, n.body])).toEqual([["taken", "keep me"]]);
    expect((await loadRecovered()).map((r) => r.id)).toEqual([kept.id]);

    await send({ kind: "history-forget", id: kept.id });
    await vi.waitFor(() => expect(useStore.getState().recovered).toEqual([]));
    expect(await loadRecovered()).toEqual([]);
  });

  it("stores the position, the card width and the pad size, clamped, and re-posts the configuration", async () => {
    await start();
    const configs = () => emitted().filter((e) => e.event === "vl://panel-config").map((e) => e.payload as PanelConfig);
    const posted = configs().length;
    deliver("vl://panel-intent", { kind: "moved", x: -1700.4, y: 999.5, zone: "free", snapped: false });
    deliver("vl://panel-intent", { kind: "card-width", w: 999 });
    deliver("vl://panel-intent", { kind: "note-size", step: 3 });
    await vi.waitFor(async () => expect(await settingRows()).toHaveLength(6));
    expect(PanelConfigStore.getState().config).toMatchObject({ posX: -1700, posY: 1000, zone: "free", snapped: false, cardW: 560, noteSize: 2 });
    expect(await settingRows()).toEqual([
      { key: "panel.cardW", value: "560" },
      { key: "panel.noteSize", value: "2" },
      { key: "panel.posX", value: "-1700" },
      { key: "panel.posY", value: "1000" },
      { key: "panel.snapped", value: "false" },
      { key: "panel.zone", value: "free" },
    ]);
    expect(configs().length - posted).toBe(3);
    expect(configs().at(-1)).toMatchObject({ cardW: 560, noteSize: 2, posX: -1700 });
  });

  it.each([
    [4.4, 4],
    [11, 3],
    [0, 3],
    [2.6, 3],
    [3, 3],
  ])("brief-max %s leaves the row count at %s", async (n, expected) => {
    await start();
    deliver("vl://panel-intent", { kind: "brief-max", n });
    await new Promise((r) => setTimeout(r, 30));
    expect(useStore.getState().settings.briefMax).toBe(expected);
    const stored = await t.handle.select<{ value: string }>("SELECT value FROM settings WHERE key = 'briefMax'");
    expect(stored.map((r) => r.value)).toEqual(expected === 3 ? [] : [String(expected)]);
  });

  it("brings the main window forward for Begin", async () => {
    t.bridge.reply("plugin:webview|get_all_webviews", () => [
      { label: "main", windowLabel: "main" },
      { label: "panel", windowLabel: "panel" },
    ]);
    await start();
    await send({ kind: "begin" }, { snapshot: false });
    await vi.waitFor(() => expect(t.bridge.calls.filter((c) => c.cmd.startsWith("plugin:window|"))).toHaveLength(3));
    expect(t.bridge.calls.filter((c) => c.cmd.startsWith("plugin:window|"))).toEqual([
      { cmd: "plugin:window|show", args: { label: "main" } },
      { cmd: "plugin:window|unminimize", args: { label: "main" } },
      { cmd: "plugin:window|set_focus", args: { label: "main" } },
    ]);
  });

  it.each([
    ["an unknown kind", { kind: "launch" }],
    ["a malformed position", { kind: "moved", x: "NaN", y: 1, zone: "free", snapped: false }],
    ["a mode that does not exist", { kind: "mode", mode: "everywhere" }],
  ])("changes nothing for %s", async (_, intent) => {
    await start();
    const config = PanelConfigStore.getState().config;
    await send(intent, { snapshot: false });
    await new Promise((r) => setTimeout(r, 50));
    expect(PanelConfigStore.getState().config).toBe(config);
    expect(PanelConfigStore.getState().mode).toBe("hidden");
    expect(await settingRows()).toEqual([]);
  });
});

describe("intents through the AI", () => {
  interface FakeAi {
    structure?: (dump: string) => Promise<string>;
    rewrite?: (text: string, style: string) => Promise<RewriteOutcome>;
  }
  let asked: string[];
  /** An AI client answering from `ai`; the filing and rewrite paths above it are the program's. */
  function useAi(ai: FakeAi) {
    asked = [];
    const fake = {
      structureDump: async (dump: string) => {
        asked.push(`structure ${dump}`);
        return ai.structure!(dump);
      },
      rewriteNote: async (text: string, style: string) => {
        asked.push(`rewrite ${style} ${text.length}`);
        return ai.rewrite!(text, style);
      },
    } as unknown as AiClient;
    services = createPageServices({ ai: fake });
  }
  const filed = () => emitted().filter((e) => e.event === "vl://panel-filed").map((e) => e.payload);
  const rewrote = () => emitted().filter((e) => e.event === "vl://panel-rewrote").map((e) => e.payload);
  const id = "5c0d3c8e-93a1-4b65-a9f2-5b5d0a8d2c11";

  beforeEach(() => {
    vi.spyOn(console, "error").mockImplementation(() => {});
  });

  it.each([
    [tasksReply("Call mum", "Pay rent"), "2 tasks added."],
    [tasksReply("Call mum"), "1 task added."],
  ])("answers a sent note with its receipt (%s)", async (reply, receipt) => {
    useAi({ structure: async () => reply });
    await start();
    deliver("vl://panel-intent", { kind: "note-send", id: "n1", dumpId: id, text: "call mum, pay rent" });
    await vi.waitFor(() => expect(filed()).toEqual([{ text: receipt }]));
    expect(asked).toEqual(["structure call mum, pay rent"]);
  });

  it("keeps the words of a failed filing in History and says so; a dictation that filed says nothing", async () => {
    useAi({ structure: async (dump) => (dump === "fine" ? tasksReply("Fine") : Promise.reject(new AiAuthError("no key"))) });
    await start();
    deliver("vl://panel-intent", { kind: "dictated", id, text: "fine" });
    await vi.waitFor(() => expect(useStore.getState().tasks.map((t) => t.title)).toEqual(["Fine"]));
    deliver("vl://panel-intent", { kind: "dictated", id: "d2", text: "remind me about the passport" });
    await vi.waitFor(() => expect(filed()).toEqual([{ text: null, error: "Couldn’t reach the AI — saved to History" }]));
    await vi.waitFor(() => expect(useStore.getState().recovered).toHaveLength(1));
    expect(useStore.getState().recovered[0]).toMatchObject({
      source: "dictation", reason: "Yoxel could not sign in to the AI.", text: "remind me about the passport",
    });

    // Undo removes what the filed dictation made.
    deliver("vl://panel-intent", { kind: "dictation-undo", id });
    await vi.waitFor(() => expect(useStore.getState().tasks).toEqual([]));
  });

  it("keeps the words of a filing that throws with its own reason", async () => {
    useAi({ structure: async () => tasksReply("Never") });
    await start();
    await t.handle.execute("DROP TABLE chat_messages");
    deliver("vl://panel-intent", { kind: "note-send", id: "n1", dumpId: id, text: "my typed note" });
    await vi.waitFor(() => expect(filed()).toEqual([{ text: null, error: "Couldn’t reach the AI — saved to History" }]));
    await vi.waitFor(async () => expect(await loadRecovered()).toHaveLength(1));
    expect((await loadRecovered())[0]).toMatchObject({ source: "note", reason: "Yoxel could not save the note.", text: "my typed note" });
    expect(console.error).toHaveBeenCalledWith("panel: could not file the typed note", expect.anything());
  });

  it("refuses a rewrite of more than 8,000 characters without asking the AI, and sends one of 8,000", async () => {
    const note = await createNote("", "x".repeat(8_000), "long");
    useAi({ rewrite: async (text) => ({ sent: text, rewrite: "Short now." }) });
    await start();
    deliver("vl://panel-intent", { kind: "note-transform", id: "long", text: "x".repeat(8_001), style: "concise" });
    deliver("vl://panel-intent", { kind: "note-transform", id: "long", text: "   ", style: "concise" });
    deliver("vl://panel-intent", { kind: "note-transform", id: note.id, text: note.body, style: "concise" });
    await vi.waitFor(() => expect(rewrote()).toHaveLength(2));
    expect(rewrote()).toEqual([
      { id: "long", body: null, error: "That note is too long to rewrite — try it a section at a time." },
      { id: "long", body: "Short now." },
    ]);
    expect(asked).toEqual(["rewrite concise 8000"]);
    expect((await loadNotes())[0]).toMatchObject({ title: "Short now.", body: "Short now." });
  });

  it("drops a rewrite of a note changed meanwhile, without an error to show", async () => {
    await createNote("", "first words", "n1");
    let answer!: (outcome: RewriteOutcome) => void;
    useAi({ rewrite: () => new Promise((resolve) => (answer = resolve)) });
    await start();
    deliver("vl://panel-intent", { kind: "note-transform", id: "n1", text: "first words", style: "casual" });
    await vi.waitFor(() => expect(asked).toHaveLength(1));
    await updateNote("n1", "", "newer words the user typed");
    answer({ sent: "first words", rewrite: "Rewritten first words." });
    await vi.waitFor(() => expect(rewrote()).toEqual([{ id: "n1", body: null }]));
    expect((await loadNotes())[0].body).toBe("newer words the user typed");
  });

  it.each([
    [new AiAuthError("no key"), "Yoxel could not sign in to the AI."],
    [new Error("socket hang up"), "The AI could not be reached — your note is unchanged."],
  ])("answers a failed rewrite (%s)", async (failure, text) => {
    await createNote("", "words", "n1");
    useAi({ rewrite: () => Promise.reject(failure) });
    await start();
    deliver("vl://panel-intent", { kind: "note-transform", id: "n1", text: "words", style: "professional" });
    await vi.waitFor(() => expect(rewrote()).toEqual([{ id: "n1", body: null, error: text }]));
    expect((await loadNotes())[0].body).toBe("words");
  });
});
