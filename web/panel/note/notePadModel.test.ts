import { afterEach, beforeEach, expect, it, vi } from "vitest";
import type { HistoryItem, NoteTab, PanelIntent, PanelNotesView } from "../../shared/panel/protocol";
import { AUTOSAVE_MS, COPY_FLAG_MS, HISTORY_TAB, NotePadModel } from "./notePadModel";
import { REWRITE_TIMEOUT_MS, REWRITE_TOO_SLOW, Rewrites } from "./rewrites";

const tab = (id: string, body: string, title = ""): NoteTab => ({ id, title, body });
const notes = (tabs: NoteTab[], history: HistoryItem[] = []): PanelNotesView => ({ tabs, history });

function rig(copies = true) {
  const sent: PanelIntent[] = [];
  let ids = 0;
  const send = (intent: PanelIntent) => void sent.push(intent);
  const rewrites = new Rewrites(send);
  const closePad = vi.fn();
  const pad = new NotePadModel({ send, newId: () => `new-${++ids}`, closePad, copy: async () => copies, rewrites });
  rewrites.onRewritten((note) => pad.rewritten(note));
  const s = () => pad.state.getState();
  const saves = () => sent.filter((i) => i.kind === "note-save");
  return { pad, sent, rewrites, closePad, s, saves };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

it("saves 800 ms after the last keystroke, restarting the wait with every keystroke", () => {
  const { pad, s, saves } = rig();
  pad.syncNotes(notes([tab("a", "")]));
  expect(s().active).toBe("a");
  pad.type("m");
  pad.type("mi");
  pad.type("mil");
  vi.advanceTimersByTime(AUTOSAVE_MS - 1);
  expect(saves()).toEqual([]);
  pad.type("milk");
  vi.advanceTimersByTime(AUTOSAVE_MS - 1);
  expect(saves()).toEqual([]);
  vi.advanceTimersByTime(1);
  expect(saves()).toEqual([{ kind: "note-save", id: "a", body: "milk" }]);
  // Nothing new to tell: no second save.
  pad.flush();
  expect(saves()).toHaveLength(1);
});

it.each<[string, (pad: NotePadModel) => void]>([
  ["switching tabs", (pad) => pad.select("b")],
  ["a new note", (pad) => pad.newNote()],
  ["closing the active tab", (pad) => pad.closeTab("a")],
  ["sending", (pad) => pad.send()],
  ["a rewrite", (pad) => pad.rewrite("casual")],
  ["leaving the editor", (pad) => pad.flush()],
  ["closing the pad", (pad) => pad.leave()],
  ["the pad going away", (pad) => pad.dispose()],
])("saves at once on %s", (_, action) => {
  const { pad, saves } = rig();
  pad.syncNotes(notes([tab("a", "old"), tab("b", "other")]));
  pad.type("old and new");
  action(pad);
  expect(saves()).toEqual([{ kind: "note-save", id: "a", body: "old and new" }]);
  vi.advanceTimersByTime(AUTOSAVE_MS);
  expect(saves()).toHaveLength(1);
});

it("opens on the first tab, loads a tab's body on switching, and never saves History", () => {
  const { pad, s, sent } = rig();
  expect(s().active).toBe(HISTORY_TAB);
  pad.syncNotes(notes([tab("a", "first"), tab("b", "second")]));
  expect(s()).toMatchObject({ active: "a", text: "first", lastSaved: "first" });
  pad.select("b");
  expect(s()).toMatchObject({ active: "b", text: "second" });
  pad.select(HISTORY_TAB);
  pad.type("typed on History");
  vi.advanceTimersByTime(AUTOSAVE_MS);
  expect(sent).toEqual([]);
});

it("makes a new note when there is none, and again when the last tab is closed", () => {
  const { pad, s, sent } = rig();
  pad.syncNotes(notes([]));
  expect(sent).toEqual([{ kind: "note-new", id: "new-1" }]);
  expect(s()).toMatchObject({ active: "new-1", text: "", focusRequests: 1 });
  expect(pad.tabs().map((t) => t.id)).toEqual(["new-1"]);
  // The snapshot lists it now: the pending tab gives way to the listed one.
  pad.syncNotes(notes([tab("new-1", "")]));
  expect(s().pending).toEqual([]);
  pad.closeTab("new-1");
  expect(sent.slice(1)).toEqual([{ kind: "note-close", id: "new-1" }, { kind: "note-new", id: "new-2" }]);
  expect(pad.tabs().map((t) => t.id)).toEqual(["new-2"]);
});

it("hides a closed tab at once although the snapshot still lists it, and falls back to the first tab without a save", () => {
  const { pad, s, saves } = rig();
  const listed = notes([tab("a", "one"), tab("b", "two")]);
  pad.syncNotes(listed);
  pad.select("b");
  pad.closeTab("b");
  expect(pad.tabs().map((t) => t.id)).toEqual(["a"]);
  expect(s()).toMatchObject({ active: "a", text: "one", lastSaved: "one" });
  pad.syncNotes(listed); // a snapshot from before the close
  expect(pad.tabs().map((t) => t.id)).toEqual(["a"]);
  pad.syncNotes(notes([tab("a", "one")]));
  expect(s().closing).toEqual([]);
  expect(saves()).toEqual([]);
});

it("restores a deleted note under its own id and opens a failed capture as a new note", () => {
  const { pad, s, sent } = rig();
  pad.syncNotes(notes([tab("a", "x")]));
  pad.select(HISTORY_TAB);
  const deleted: HistoryItem = { id: "d1", kind: "deleted", label: "Old list", text: "Old list\nbatteries", at: "" };
  const failed: HistoryItem = { id: "r1", kind: "recovered", label: "No connection", text: "renew the passport", at: "" };
  pad.restore(deleted);
  expect(sent.at(-1)).toEqual({ kind: "history-restore", source: "deleted", id: "d1", newId: "d1", text: "Old list\nbatteries" });
  expect(s()).toMatchObject({ active: "d1", text: "Old list\nbatteries", lastSaved: "Old list\nbatteries" });
  pad.restore(failed);
  expect(sent.at(-1)).toEqual({ kind: "history-restore", source: "recovered", id: "r1", newId: "new-1", text: "renew the passport" });
  expect(pad.tabs().map((t) => [t.id, t.title])).toEqual([["a", ""], ["d1", "Old list"], ["new-1", ""]]);
  expect(sent.filter((i) => i.kind === "note-save")).toEqual([]);
});

it("formats the text at the selection like typing, and not on History", () => {
  const { pad, s, saves } = rig();
  pad.syncNotes(notes([tab("a", "buy milk")]));
  expect(pad.format("bold", { start: 4, end: 8 })).toEqual({ text: "buy **milk**", start: 6, end: 10 });
  expect(s().text).toBe("buy **milk**");
  vi.advanceTimersByTime(AUTOSAVE_MS);
  expect(saves()).toEqual([{ kind: "note-save", id: "a", body: "buy **milk**" }]);
  pad.select(HISTORY_TAB);
  expect(pad.format("bold", { start: 0, end: 0 })).toBeNull();
});

it("sends a note with a fresh dump id, only with words in it", () => {
  const { pad, sent } = rig();
  pad.syncNotes(notes([tab("a", "   ")]));
  pad.send();
  expect(sent).toEqual([]);
  pad.type("call mum");
  pad.send();
  expect(sent).toEqual([
    { kind: "note-save", id: "a", body: "call mum" },
    { kind: "note-send", id: "a", dumpId: "new-1", text: "call mum" },
  ]);
});

it("rewrites in the chosen style, again in the last one, and applies a result only to the text that was sent", () => {
  const { pad, s, sent, rewrites } = rig();
  pad.syncNotes(notes([tab("a", "hey can u call me")]));
  pad.rewrite(null);
  expect(sent.at(-1)).toEqual({ kind: "note-transform", id: "a", text: "hey can u call me", style: "concise" });
  rewrites.received({ id: "a", body: "Call me." });
  expect(s()).toMatchObject({ text: "Call me.", lastSaved: "Call me." });

  pad.rewrite("professional");
  expect(rewrites.state.getState()).toEqual({ busy: true, notice: "" });
  // No second rewrite while one runs.
  pad.rewrite("casual");
  expect(sent.filter((i) => i.kind === "note-transform")).toHaveLength(2);
  vi.advanceTimersByTime(REWRITE_TIMEOUT_MS);
  expect(rewrites.state.getState()).toEqual({ busy: false, notice: REWRITE_TOO_SLOW });
  // Typed after the time-out: the late result must not overwrite it.
  pad.type("Call me, please.");
  rewrites.received({ id: "a", body: "Please call me." });
  expect(s().text).toBe("Call me, please.");
  expect(rewrites.state.getState().notice).toBe("");

  pad.rewrite(null);
  expect(sent.at(-1)).toMatchObject({ kind: "note-transform", style: "professional" });
  rewrites.received({ id: "a", body: null, error: "The AI could not be reached — your note is unchanged." });
  expect(rewrites.state.getState()).toEqual({ busy: false, notice: "The AI could not be reached — your note is unchanged." });
  expect(s().text).toBe("Call me, please.");
});

it("shows the copy flag for 1.4 s, for the last copy only, and none after a failed copy", async () => {
  const { pad, s } = rig();
  pad.syncNotes(notes([tab("a", "x")]));
  await pad.copy("x", "a");
  expect(s().copied).toBe("a");
  vi.advanceTimersByTime(1_000);
  await pad.copy("y", "h1");
  vi.advanceTimersByTime(COPY_FLAG_MS - 1);
  expect(s().copied).toBe("h1");
  vi.advanceTimersByTime(1);
  expect(s().copied).toBeNull();

  const failing = rig(false);
  await failing.pad.copy("x", "a");
  expect(failing.s().copied).toBeNull();
});
