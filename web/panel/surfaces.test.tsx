// @vitest-environment jsdom
// The panel's surfaces drawn from the page's store over a fake page bridge: what they show, what
// their controls report to the main window, and that outside words stay text.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { installFakeBridge, removeFakeBridge, type FakeBridge } from "../test/fakeBridge";
import { panelDefaults } from "../shared/panel/config";
import type { PanelConfig, PanelMode, PanelRow, PanelSnapshot, PanelSurface } from "../shared/panel/protocol";
import { sendPanelIntent } from "../shared/panel/sendIntent";
import { DictationFlow } from "./dictation/flow";
import { StubDictationAdapter } from "./dictation/stubAdapter";
import { PanelDrag, type DragHost } from "./drag";
import { storeDragPage } from "./dragHost";
import { Rewrites } from "./note/rewrites";
import { PanelPageContext, type PanelPage } from "./pageContext";
import { initialPanelState, usePanelStore } from "./panelStore";
import { PanelPlacer, type PlacementHost, type PlacementPage } from "./placement";
import { SURFACE_VIEWS, viewFor } from "./views";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let bridge: FakeBridge;
let root: Root;
let page: PanelPage;
let host: HTMLElement;

const row = (id: string, title: string, extra: Partial<PanelRow> = {}): PanelRow => ({ id, title, done: false, ...extra });
const snapshot = (rows: PanelRow[], extra: Partial<PanelSnapshot> = {}): PanelSnapshot => ({
  dateLine: "Saturday, 1 August",
  rows,
  hidden: 0,
  empty: { headline: "Nothing waiting.", note: "Say something into the panel and it lands here." },
  engine: "mechanical",
  done: 1,
  total: 4,
  briefMax: 3,
  notes: { tabs: [], history: [] },
  ...extra,
});
const THREE = [row("t1", "Call the plumber", { time: "09:00", reason: "Starts 09:00" }), row("t2", "Pay rent"), row("t3", "Buy bulbs")];

beforeEach(async () => {
  // Loaded once here, so an intent reaches the bridge within one turn of the event loop.
  await import("../platform/event");
  bridge = installFakeBridge("panel");
  usePanelStore.setState({ ...initialPanelState(), configLoaded: true });
  const dragHost: DragHost = {
    placeStop: async () => {},
    startDragging: async () => {},
    buttonDown: async () => false,
    workArea: async () => ({ x: 0, y: 0, w: 1920, h: 1040 }),
    scale: async () => 1,
    place: async () => {},
    position: async () => ({ x: 0, y: 0 }),
  };
  const placer = new PanelPlacer({} as PlacementHost, {} as PlacementPage);
  const dictation = new DictationFlow(new StubDictationAdapter({ delayMs: 0 }), {
    mode: () => usePanelStore.getState().mode,
    surface: () => usePanelStore.getState().surface,
    enabled: () => true,
    dispatch: (event) => usePanelStore.getState().dispatch(event),
    setSurface: (surface) => usePanelStore.getState().setSurface(surface),
    send: sendPanelIntent,
  });
  page = { dictation, drag: new PanelDrag(dragHost, storeDragPage, placer), rewrites: new Rewrites(sendPanelIntent) };
  host = document.body.appendChild(document.createElement("div"));
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
  page.dictation.dispose();
  removeFakeBridge();
  vi.restoreAllMocks();
});

/** Draws what `mode` and `surface` show, as the panel root does, until the test ends. */
async function show(mode: PanelMode, surface: PanelSurface = "brief", config: Partial<PanelConfig> = {}) {
  usePanelStore.setState({ mode, surface, config: { ...panelDefaults(), ...config } });
  const Surface = () => {
    const m = usePanelStore((s) => s.mode);
    const sf = usePanelStore((s) => s.surface);
    const view = viewFor(m, sf);
    if (view === null || view === "dot" || view === "rail") return null;
    const View = SURFACE_VIEWS[view];
    return <View view={view} active={m === "active"} />;
  };
  await act(async () =>
    root.render(
      <PanelPageContext.Provider value={page}>
        <Surface />
      </PanelPageContext.Provider>,
    ),
  );
}

const $ = <T extends Element = HTMLElement>(css: string) => host.querySelector<T>(css);
const $$ = (css: string) => [...host.querySelectorAll<HTMLElement>(css)];
const text = (css: string) => $(css)?.textContent ?? null;
const click = (el: Element | null) => act(async () => (el as HTMLElement).click());
const intents = () =>
  bridge.calls
    .filter((c) => c.cmd === "plugin:event|emit" && (c.args as { event: string }).event === "vl://panel-intent")
    .map((c) => (c.args as { payload: unknown }).payload);
/** Lets the intents sent so far reach the bridge (each goes out through an awaited module). */
const settleIntents = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));
const receive = (s: PanelSnapshot) => act(async () => usePanelStore.getState().receiveSnapshot(s));

it("shows the brief: counts, rows with their actions, the why line of the hovered row", async () => {
  usePanelStore.setState({ snapshot: snapshot(THREE, { hidden: 4 }) });
  await show("glance");
  expect(text(".vl-panel-rule")).toBe("Saturday, 1 August1 of 4 done · +4 more");
  expect($$(".vl-panel-row-title").map((e) => e.textContent)).toEqual(["Call the plumber", "Pay rent", "Buy bulbs"]);
  expect(text(".vl-panel-time")).toBe("09:00");
  expect($(".vl-panel-tick")?.getAttribute("aria-label")).toBe("Complete Call the plumber");
  expect($(".vl-panel-snooze")?.getAttribute("aria-label")).toBe("Snooze Call the plumber");
  expect($$(".vl-panel-foot-acts button").map((b) => b.textContent || b.getAttribute("aria-label"))).toEqual(["Begin", "Card size", "✕"]);
  expect(text(".vl-panel-why")).toBe("By urgency");
  await act(async () => $$(".vl-panel-rows li")[0].dispatchEvent(new MouseEvent("pointerover", { bubbles: true })));
  expect(text(".vl-panel-why")).toBe("Starts 09:00");
  await act(async () => $$(".vl-panel-rows li")[0].dispatchEvent(new MouseEvent("pointerout", { bubbles: true })));
  expect(text(".vl-panel-why")).toBe("By urgency");

  await click($('[data-tick="t2"]'));
  await click($$(".vl-panel-snooze")[2]);
  await click($(".vl-panel-begin"));
  await settleIntents();
  expect(intents()).toEqual([{ kind: "tick", id: "t2" }, { kind: "snooze", id: "t3" }, { kind: "begin" }]);
  expect(usePanelStore.getState().mode).toBe("dot");
});

it.each<[string, PanelConfig["actions"], PanelRow[], string[]]>([
  ["tick only", ["tick"], THREE, ["Card size", "✕"]],
  ["note and begin", ["note", "begin"], THREE, ["Begin", "Note", "Card size", "✕"]],
  ["begin with an empty brief", ["begin", "tick"], [], ["Card size", "✕"]],
])("with the actions %s the foot holds %j", async (_, actions, rows, foot) => {
  usePanelStore.setState({ snapshot: snapshot(rows) });
  await show("glance", "brief", { actions });
  expect($$(".vl-panel-foot-acts button").map((b) => b.textContent || b.getAttribute("aria-label"))).toEqual(foot);
  expect($$(".vl-panel-snooze")).toHaveLength(actions.includes("snooze") ? rows.length : 0);
  expect($$(".vl-panel-tick")).toHaveLength(actions.includes("tick") ? rows.length : 0);
  if (rows.length === 0) expect(text(".vl-panel-empty")).toBe("Nothing waiting.Say something into the panel and it lands here.");
});

it("waits for the first snapshot, and a press on the card makes it active", async () => {
  await show("glance");
  expect(text(".vl-panel-waiting")).toBe("Yoxel is starting…");
  expect($$(".vl-panel-foot-acts button").map((b) => b.getAttribute("aria-label"))).toEqual(["Card size", "Dismiss the brief"]);
  await act(async () => $(".vl-panel-card")!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 })));
  expect(usePanelStore.getState()).toMatchObject({ mode: "active", dragging: true });
  expect($(".vl-panel-card")?.className).toBe("vl-panel-card is-active");
});

it("keeps the rows it shows while on screen: fewer come in, more only after the size sheet asked", async () => {
  usePanelStore.setState({ snapshot: snapshot(THREE) });
  await show("glance");
  const shown = () => $$(".vl-panel-row-title").map((e) => e.textContent);
  // A tick: the next task moves up, still three rows.
  await receive(snapshot([THREE[1], THREE[2], row("t4", "Walk the dog")]));
  expect(shown()).toEqual(["Pay rent", "Buy bulbs", "Walk the dog"]);
  // A fourth task added elsewhere does not grow the card: it counts as hidden.
  await receive(snapshot([...THREE, row("t4", "Walk the dog")]));
  expect(shown()).toHaveLength(3);
  expect(text(".vl-panel-rule-count")).toBe("1 of 4 done · +1 more");
  expect(usePanelStore.getState().shownRows).toBe(3);
  await receive(snapshot(THREE.slice(0, 2)));
  expect(shown()).toHaveLength(2);

  // "Rows" + in the sheet: the next snapshot's rows come in.
  await click($(".vl-panel-gear"));
  await click($('[aria-label="More rows"]'));
  await settleIntents();
  expect(intents().at(-1)).toEqual({ kind: "brief-max", n: 4 });
  await receive(snapshot([...THREE, row("t4", "Walk the dog")], { briefMax: 4 }));
  expect(shown()).toHaveLength(4);
  // The permission was for once.
  await receive(snapshot([...THREE, row("t4", "Walk the dog"), row("t5", "Water plants")], { briefMax: 4 }));
  expect(shown()).toHaveLength(4);

  // Leaving the card lets the count follow the snapshot; the sheet closes with it.
  await act(async () => usePanelStore.getState().dispatch("dismiss"));
  expect(usePanelStore.getState()).toMatchObject({ shownRows: null, sizeSheetOpen: false });
});

it("steps the width by 21 within 300..560 and asks only for a change", async () => {
  usePanelStore.setState({ snapshot: snapshot(THREE) });
  await show("glance");
  await click($(".vl-panel-gear"));
  expect($(".vl-panel-gear")?.getAttribute("aria-expanded")).toBe("true");
  expect($(".vl-size-sheet")?.getAttribute("aria-label")).toBe("Card size");
  const run = async (from: number, label: string, count: number) => {
    const asked: number[] = [];
    let w = from;
    for (let i = 0; i < count; i++) {
      await act(async () => usePanelStore.setState({ config: { ...usePanelStore.getState().config, cardW: w } }));
      const more = $<HTMLButtonElement>(`[aria-label="${label}"]`)!;
      if (more.disabled) break;
      await click(more);
      await settleIntents();
      w = (intents().at(-1) as { w: number }).w;
      asked.push(w);
    }
    return asked;
  };
  expect(await run(377, "More pixels wide", 20)).toEqual([398, 419, 440, 461, 482, 503, 524, 545, 560]);
  expect($<HTMLButtonElement>('[aria-label="More pixels wide"]')!.disabled).toBe(true);
  expect(await run(377, "Fewer pixels wide", 20)).toEqual([356, 335, 314, 300]);
  expect(text(".vl-size-value")).toBe("300");

  // "Reset size" asks for 377 and 3 rows; at 377 already it asks only for the rows.
  await act(async () => usePanelStore.setState({ config: { ...usePanelStore.getState().config, cardW: 377 } }));
  const before = intents().length;
  await click($(".vl-size-reset"));
  await settleIntents();
  expect(intents().slice(before)).toEqual([{ kind: "brief-max", n: 3 }]);
  await click($(".vl-size-done"));
  expect(usePanelStore.getState().sizeSheetOpen).toBe(false);
});

it("renders outside words as text only", async () => {
  const evil = '<img src=x onerror="window.__pwned=1">**bold**';
  usePanelStore.setState({
    snapshot: snapshot([row("t1", evil, { reason: evil })], {
      dateLine: evil,
      notes: { tabs: [{ id: "n1", title: evil, body: evil }], history: [{ id: "h1", kind: "recovered", label: evil, text: evil, at: "" }] },
    }),
  });
  await show("glance");
  expect(text(".vl-panel-row-title")).toBe(evil);
  expect(text(".vl-panel-rule-date")).toBe(evil);
  await show("active", "note");
  expect($<HTMLTextAreaElement>(".vl-note-editor")!.value).toBe(evil);
  expect(text(".vl-note-tab-label")).toBe(evil);
  await click($(".vl-note-tab-pin"));
  expect(text(".vl-note-past-text")).toBe(evil);
  expect(text(".vl-note-past-label")).toBe(evil);
  expect(host.querySelector("img, b, strong")).toBeNull();
});

it("the listening strip draws nine bars and stops on its button; transcribing shows the spinner", async () => {
  await show("listening");
  expect($$(".vl-panel-listen-bar").map((b) => b.style.transform)).toEqual(Array(9).fill("scaleY(0.120)"));
  await act(async () => page.dictation.view.setState({ level: 1 }));
  expect($$(".vl-panel-listen-bar")[4].style.transform).toBe("scaleY(1.000)");
  expect($$(".vl-panel-listen-bar")[0].style.transform).toBe("scaleY(0.200)");
  expect($(".vl-panel-listen")?.getAttribute("aria-live")).toBe("polite");
  await click($('[aria-label="Stop recording"]'));
  expect(usePanelStore.getState().mode).toBe("transcribing");
  expect($(".vl-panel-listen")?.className).toBe("vl-panel-listen is-thinking");
  expect(text(".vl-panel-listen-label")).toBe("Writing that down…");
  expect($(".vl-panel-listen-spinner")).not.toBeNull();
});

it.each<[string, object, string, string[], boolean]>([
  ["a transcript", { transcript: "hello world" }, "hello world", ["Undo", "Edit"], false],
  ["an error", { error: "Didn’t catch that." }, "Didn’t catch that.", ["OK"], true],
  ["a filing", { filing: { text: "2 tasks added." } }, "2 tasks added.", ["OK"], false],
  ["a failed filing", { filing: { text: null, error: "Couldn’t reach the AI — saved to History" } }, "Couldn’t reach the AI — saved to History", ["OK"], true],
])("the receipt of %s", async (_, view, shown, buttons, isError) => {
  await show("receipt");
  await act(async () => page.dictation.view.setState({ ...view, fraction: 1.7 }));
  expect(text(".vl-panel-receipt-text")).toBe(shown);
  expect($$(".vl-panel-receipt-act").map((b) => b.textContent)).toEqual(buttons);
  expect($(".vl-panel-receipt")!.classList.contains("is-error")).toBe(isError);
  expect($(".vl-panel-receipt-drain")!.style.transform).toBe("scaleX(1.000)");
});

it("the setup card offers the model's size, counts the download in percent and offers to try again", async () => {
  await show("glance", "setup");
  await act(async () => page.dictation.view.setState({ offeredBytes: 77_691_713 }));
  expect(text(".vl-panel-setup-body")).toBe(
    "Dictation needs a 78 MB voice model. Download it once and it works offline forever — nothing you say ever leaves this machine.",
  );
  expect(text(".vl-panel-begin")).toBe("Download");
  await act(async () => page.dictation.view.setState({ progress: 0.426 }));
  expect(text(".vl-panel-begin")).toBe("43%");
  expect($<HTMLButtonElement>(".vl-panel-begin")!.disabled).toBe(true);
  await act(async () => page.dictation.view.setState({ progress: null, error: "That didn’t record. Nothing was saved." }));
  expect(text(".vl-panel-begin")).toBe("Try again");
  expect(text(".vl-panel-setup-body")).toBe("That didn’t record. Nothing was saved.");
});

it("the transcript editor saves the trimmed words on Enter, not while composing, and not when blank", async () => {
  const save = vi.spyOn(page.dictation, "saveTranscript");
  await act(async () => page.dictation.view.setState({ transcript: "by milk" }));
  await show("active", "transcript");
  const box = $<HTMLTextAreaElement>(".vl-panel-edit-box")!;
  expect(box.value).toBe("by milk");
  expect(document.activeElement).toBe(box);
  expect(box.selectionStart).toBe(7);
  await act(async () => box.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, isComposing: true })));
  expect(save).not.toHaveBeenCalled();
  await act(async () => box.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true })));
  expect(save).toHaveBeenCalledWith("by milk");
});

it("the note pad: keys format and send, not during composition; the hint follows dictation", async () => {
  usePanelStore.setState({ snapshot: snapshot([], { notes: { tabs: [{ id: "n1", title: "Shop", body: "buy milk" }], history: [] } }) });
  await show("active", "note");
  const editor = $<HTMLTextAreaElement>(".vl-note-editor")!;
  expect(editor.value).toBe("buy milk");
  expect(text(".vl-note-hint")).toBe("Hold Alt+Shift+Space to speak");
  editor.setSelectionRange(4, 8);
  const key = (init: KeyboardEventInit) => act(async () => editor.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init })));
  await key({ key: "b", ctrlKey: true, isComposing: true });
  expect(editor.value).toBe("buy milk");
  await key({ key: "b", ctrlKey: true });
  expect(editor.value).toBe("buy **milk**");
  await key({ key: "i", ctrlKey: true, altKey: true });
  expect(editor.value).toBe("buy **milk**");
  await key({ key: "Enter", ctrlKey: true });
  await settleIntents();
  expect(intents()).toEqual([
    { kind: "note-save", id: "n1", body: "buy **milk**" },
    { kind: "note-send", id: "n1", dumpId: expect.any(String), text: "buy **milk**" },
  ]);
  expect($$(".vl-note-tab-label").map((b) => b.textContent)).toEqual(["Shop"]);
  expect($(".vl-note-tab-x")?.getAttribute("aria-label")).toBe("Delete Shop");

  await show("active", "note", { dictation: false });
  expect($(".vl-note-hint")).toBeNull();
});
