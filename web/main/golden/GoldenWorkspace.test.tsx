// @vitest-environment jsdom
// The golden case workspace on the program's SQL service: the ladder, its keys, the capture line,
// the head's actions, the own order and the menu.
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { mount, pressKey, typeInto, type Mounted } from "../../test/dom";
import { migratedTestDatabase, type TestDatabase } from "../../test/sqlDatabase";
import { makeTask as task } from "../../test/tasks";
import type { Task } from "../data/records";
import { loadCases } from "../data/repositories/cases";
import { loadTasks, saveTasks } from "../data/repositories/tasks";
import { initialMainState, useStore } from "../data/store";
import { GoldenWorkspace, type WorkspaceTab } from "./GoldenWorkspace";

let t: TestDatabase;
let page: Mounted;
const openDetail = vi.fn();
const closeDetailNow = vi.fn();
beforeEach(async () => {
  t = await migratedTestDatabase();
  useStore.setState(initialMainState());
  page = mount();
  openDetail.mockReset();
  closeDetailNow.mockReset();
});
afterEach(async () => {
  page.remove();
  await t.stop();
});

function draw(tab: WorkspaceTab = "ranked", detailId: string | null = null, caseId = "tasks") {
  act(() =>
    page.root.render(
      <GoldenWorkspace caseId={caseId} tab={tab} setTab={(next) => draw(next, detailId, caseId)} detailId={detailId} openDetail={openDetail} closeDetailNow={closeDetailNow} />,
    ),
  );
}
async function show(tab: WorkspaceTab, ...tasks: Task[]) {
  await saveTasks(tasks);
  useStore.setState({ tasks: await loadTasks(), cases: await loadCases() });
  draw(tab);
}
const ranked = (n: number) => Array.from({ length: n }, (_, i) => task(`t${i}`, { title: `T${i}`, urgency: 90 - i }));

const $ = <E extends HTMLElement = HTMLElement>(css: string) => document.querySelector<E>(css)!;
const $$ = (css: string) => [...document.querySelectorAll<HTMLElement>(css)];
const button = (text: string) => $$("button").find((b) => b.textContent?.trim().startsWith(text))!;
const capture = () => $<HTMLInputElement>('[aria-label="Capture a task"]');
const tierSizes = () => $$(".g-tier").map((s) => [s.dataset.tier, s.querySelectorAll(".g-row, .g-now").length]);

describe("golden workspace", () => {
  it("shows the ladder's tiers, Later collapsed above eight until its button opens it, and again after a case switch", async () => {
    await show("ranked", ...ranked(17));
    expect(tierSizes()).toEqual([["now", 1], ["next", 2], ["then", 5], ["later", 0]]);
    expect(button("9 more").textContent).toBe("9 more — nothing here needs you today");
    act(() => button("9 more").click());
    expect(tierSizes()[3]).toEqual(["later", 9]);
    act(() => $(".g-tier-head[aria-expanded]").click());
    expect(tierSizes()[3]).toEqual(["later", 0]);
    expect($(".g-head-meta").textContent).toBe("17 open·0 done·Ranked live");

    act(() => button("9 more").click());
    draw("ranked", null, "work");
    draw("ranked", null, "tasks");
    expect(tierSizes()[3]).toEqual(["later", 0]);
  });

  it("leaves out empty tiers and says so when nothing is open", async () => {
    await show("ranked", ...ranked(3));
    expect(tierSizes()).toEqual([["now", 1], ["next", 2]]);
    act(() => useStore.setState({ tasks: [] }));
    expect($(".g-tier-empty").textContent).toBe("Nothing open in this case. Type below and it lands here.");
  });

  it("takes / and Ctrl+N outside text fields only", async () => {
    await show("ranked", ...ranked(1));
    typeInto(capture(), "a/b");
    pressKey(capture(), { key: "/" });
    pressKey(capture(), { key: "n", ctrlKey: true });
    expect(useStore.getState().tasks).toHaveLength(1);
    act(() => capture().blur());
    pressKey(document.body, { key: "/" });
    expect(document.activeElement).toBe(capture());
    act(() => capture().blur());
    pressKey(document.body, { key: "n", ctrlKey: true, altKey: true });
    expect(useStore.getState().tasks).toHaveLength(1);
    pressKey(document.body, { key: "n", ctrlKey: true });
    await vi.waitFor(() => expect(openDetail).toHaveBeenCalledTimes(1));
    const made = useStore.getState().tasks.find((x) => x.title === "New task")!;
    expect(openDetail.mock.calls[0][0]).toBe(made.id);
    expect(useStore.getState().tasks.map((x) => [x.title, x.sortOrder])).toEqual([["T0", 20], ["New task", 10]]);
  });

  it("adds a section after every item with sortOrder 10 when nothing is numbered", async () => {
    await show("order", task("a"), task("b"));
    pressKey(document.body, { key: "N", ctrlKey: true, shiftKey: true });
    await vi.waitFor(async () => expect((await loadTasks()).find((x) => x.kind === "heading")?.sortOrder).toBe(10));
    await vi.waitFor(() => expect(useStore.getState().toast?.text).toBe("Section added"));
    expect($$(".g-section-line").map((l) => l.textContent)).toEqual(["Loose2 OPEN", "0 OPEN"]);
    expect($<HTMLInputElement>('[aria-label="Section name"]').value).toBe("New section");
  });

  it("empties the capture line only when a task was made", async () => {
    await show("ranked");
    typeInto(capture(), "   ");
    pressKey(capture(), "Enter");
    await act(async () => {});
    expect(capture().value).toBe("   ");
    typeInto(capture(), "Buy milk");
    pressKey(capture(), "Enter");
    await vi.waitFor(() => expect(capture().value).toBe(""));
    expect((await loadTasks()).map((x) => x.title)).toEqual(["Buy milk"]);
  });

  it("renames a section, hides its rows, and shows Loose only for a first group without heading", async () => {
    await show("order", task("a", { sortOrder: 10 }), task("h", { kind: "heading", title: "Errands", sortOrder: 20 }), task("b", { sortOrder: 30 }));
    const name = $<HTMLInputElement>('[aria-label="Section name"]');
    typeInto(name, "  ");
    act(() => name.blur());
    expect(name.value).toBe("Errands");
    typeInto(name, "Shops");
    pressKey(name, "Enter");
    act(() => name.blur());
    await vi.waitFor(async () => expect((await loadTasks()).find((x) => x.id === "h")!.title).toBe("Shops"));
    expect($$(".g-section-loose")).toHaveLength(1);
  });

  it("closes the open detail at once before a menu delete, with the undo toast", async () => {
    await show("ranked", task("a", { title: "Call" }));
    draw("ranked", "a");
    act(() => void $(".g-now").dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, clientX: 5, clientY: 5 })));
    // The Now card has no menu; rows have.
    expect(document.querySelector(".vl-ctx")).toBeNull();
    await show("ranked", task("b", { title: "Second", urgency: 10 }));
    draw("ranked", "b");
    act(() => void $(".g-row").dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, clientX: 5, clientY: 5 })));
    expect($$(".vl-ctx [role=menuitem]").map((b) => b.textContent)).toEqual([
      "Rename", "Edit the note", "Fill it in with AI", "Add to my day", "Add to brief", "Keep privateAI never sees this.", "Open details…", "Delete",
    ]);
    act(() => button("Delete").click());
    expect(closeDetailNow).toHaveBeenCalledTimes(1);
    await vi.waitFor(() => expect(useStore.getState().toast?.text).toBe("Deleted “Second”"));
  });

  it("keeps a suggestion from its chip and edits a title in place, blanks keeping it", async () => {
    await show("ranked", task("a", { title: "First" }), task("s", { title: "Sugg", aiNew: true, urgency: 10 }));
    act(() => button("Keep").click());
    await vi.waitFor(async () => expect((await loadTasks()).find((x) => x.id === "s")!.aiNew).toBe(false));
    act(() => $(".g-row .g-row-title").click());
    const field = $<HTMLInputElement>('[aria-label="Task name"]');
    typeInto(field, "   ");
    act(() => field.blur());
    expect($(".g-row .g-row-title").textContent).toBe("Sugg");
  });
});
