// @vitest-environment jsdom
// The day planner on the program's SQL service: drags written once on release, drops of tasks and
// sections, the invitation, the zoom row and its stored height, and the block menu across a clock
// change. jsdom lays nothing out: the grid's top is at 0 and the page is not zoomed, so a
// pointer's clientY is its offset in the grid.
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { pageOnTestDatabase } from "../../test/pageOnDatabase";
import { makeTask as task } from "../../test/tasks";
import type { Task } from "../data/records";
import { loadTasks, saveTasks } from "../data/repositories/tasks";
import { useStore } from "../data/store";
import { hhmm } from "../dates/times";
import { DayPlanner } from "./DayPlanner";

const DAY = () => new Date(2026, 5, 15);
const on = (h: number, m = 0, date = 15) => new Date(2026, 5, date, h, m).toISOString();

const bed = pageOnTestDatabase();
const savedZone = process.env.TZ;

afterEach(() => {
  process.env.TZ = savedZone;
});

async function seed(tasks: Task[], hourPx: string | null = "60") {
  await saveTasks(tasks);
  if (hourPx !== null) await bed.db.handle.execute("INSERT OR REPLACE INTO settings (key,value) VALUES ('window.gridHourPx',$1)", [hourPx]);
  useStore.getState().setTasks(await loadTasks());
  // Every save from here on is queued for sync: the queue counts the writes.
  bed.db.handle.outbox.set({ ownerKey: "me", onChange: () => {} });
}

/** Shows the planner of `day` once it has read its hour height (`hourPx`, as stored by `seed`). */
async function show(day = DAY(), hourPx = 60) {
  await act(async () => bed.page.root.render(<DayPlanner caseId="tasks" day={day} />));
  await vi.waitFor(() => expect(bed.page.host.querySelector<HTMLElement>(".vl-grid")?.style.getPropertyValue("--vl-hour")).toBe(`${hourPx}px`));
}

const $ = <E extends Element = HTMLElement>(css: string) => bed.page.host.querySelector<E>(css);
const block = (id: string) => $(`.vl-ev[data-task-id="${id}"]`)!;
const writes = async (id: string) => (await bed.db.handle.select<{ n: number }>("SELECT COUNT(*) AS n FROM outbox WHERE entity_id = $1", [id]))[0].n;
const stored = async (id: string) => (await loadTasks()).find((x) => x.id === id)!;
const slot = (x: Task) => (x.plannedAt ? `${new Date(x.plannedAt).getDate()} ${hhmm(new Date(x.plannedAt))} ${x.plannedMins}` : `none ${x.plannedMins}`);
const toast = () => useStore.getState().toast?.text ?? null;

const pointer = (target: EventTarget, type: string, clientY: number) =>
  act(async () => void target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, button: 0, clientY })));

/** Presses on `target` at `from`, moves through `path` and lets go (or cancels). */
async function drag(target: Element, from: number, path: number[], end = "pointerup") {
  await pointer(target, "pointerdown", from);
  for (const y of path) await pointer(window, "pointermove", y);
  await pointer(window, end, path.at(-1) ?? from);
}

function drop(types: Record<string, string>, clientY: number) {
  const event = new MouseEvent("drop", { bubbles: true, cancelable: true, clientY });
  Object.defineProperty(event, "dataTransfer", { value: { getData: (type: string) => types[type] ?? "", types: Object.keys(types) } });
  return act(async () => void $(".vl-grid")!.dispatchEvent(event));
}

describe("block drags", () => {
  it("writes a move once on release, and nothing for a click, a drag back to the start, or a task gone meanwhile", async () => {
    await seed([task("a", { plannedAt: on(10), plannedMins: 30 }), task("b", { plannedAt: on(14), plannedMins: 60 })]);
    await show();

    // Under 4 px nothing moves; past it the block follows as a preview, written only on release.
    await pointer(block("a"), "pointerdown", 610);
    await pointer(window, "pointermove", 612);
    expect(block("a").style.top).toBe("600px");
    await pointer(window, "pointermove", 700);
    await pointer(window, "pointermove", 760);
    expect([block("a").style.top, block("a").classList.contains("vl-ev-dragging"), await writes("a")]).toEqual(["750px", true, 0]);
    await pointer(window, "pointerup", 760);
    await vi.waitFor(async () => expect(await writes("a")).toBe(1));
    expect(slot(await stored("a"))).toBe("15 12:30 30");
    expect(block("a").classList.contains("vl-ev-dragging")).toBe(false);

    // A press released within 4 px is a click: the task opens as a project, nothing is written.
    await drag(block("b"), 850, [852]);
    expect(useStore.getState().projectTaskId).toBe("b");
    // Out and back: the preview ends where the task is.
    await drag(block("b"), 850, [950, 851]);
    // Gone while dragged: the release writes nothing.
    await pointer(block("b"), "pointerdown", 850);
    await pointer(window, "pointermove", 1000);
    await act(async () => useStore.getState().removeTask("b"));
    await pointer(window, "pointerup", 1000);
    await act(async () => {});
    expect([await writes("b"), toast()]).toEqual([0, null]);
  });

  it("lays the blocks out around the preview while it moves, and back when it returns", async () => {
    await seed([task("a", { plannedAt: on(10), plannedMins: 60 }), task("b", { plannedAt: on(12), plannedMins: 60 })]);
    await show();
    const lanes = () => ["a", "b"].map((id) => `${block(id).style.left} ${block(id).style.width}`);
    const whole = "calc(0% + 5px) calc(100% - 10px)";
    expect(lanes()).toEqual([whole, whole]);

    await pointer(block("b"), "pointerdown", 730);
    // Drawn before the move's event returns (outside act, as in the page), not a task or a frame later.
    window.dispatchEvent(new MouseEvent("pointermove", { clientY: 640 }));
    expect(block("b").style.top).toBe("630px");
    expect(lanes()).toEqual([whole, "calc(50% + 5px) calc(50% - 10px)"]);
    await pointer(window, "pointermove", 730);
    await pointer(window, "pointerup", 730);
    expect([lanes(), block("b").style.top, await writes("b")]).toEqual([[whole, whole], "720px", 0]);
  });

  it("takes a press that comes as mousedown only (after a native drop) and one press sent both ways once", async () => {
    await seed([task("a", { plannedAt: on(10), plannedMins: 30 }), task("b", { plannedAt: on(14), plannedMins: 60 })]);
    await show();
    await pointer(block("a"), "mousedown", 610);
    await pointer(window, "pointermove", 730);
    await pointer(window, "pointerup", 730);
    await vi.waitFor(async () => expect(slot(await stored("a"))).toBe("15 12:00 30"));

    const grip = block("b").querySelector(".vl-ev-grip-bottom")!;
    await pointer(grip, "pointerdown", 960);
    await pointer(grip, "mousedown", 960);
    await pointer(window, "pointermove", 1020);
    await pointer(window, "pointerup", 1020);
    await vi.waitFor(async () => expect(slot(await stored("b"))).toBe("15 14:00 180"));
    expect([await writes("a"), await writes("b")]).toEqual([1, 1]);
  });

  it("resizes by the grips within the day and its 15-minute floor", async () => {
    await seed([task("a", { plannedAt: on(9), plannedMins: 30 })]);
    await show();
    await drag(block("a").querySelector(".vl-ev-grip-bottom")!, 570, [600, 700, 22 * 60 + 30]);
    await vi.waitFor(async () => expect(slot(await stored("a"))).toBe("15 09:00 720"));
    await drag(block("a").querySelector(".vl-ev-grip-top")!, 540, [600, 25 * 60]);
    await vi.waitFor(async () => expect(slot(await stored("a"))).toBe("15 20:45 15"));
    expect(await writes("a")).toBe(2);
  });
});

describe("drops", () => {
  it("plans a dropped task at the quarter hour for its stored length, and a section back to back", async () => {
    await seed([
      task("loose", { plannedMins: 45 }),
      task("H", { kind: "heading", title: "Errands", sortOrder: 10 }),
      task("x", { sortOrder: 20, plannedMins: 45 }),
      task("done", { sortOrder: 25, status: "done" }),
      task("y", { sortOrder: 30 }),
      task("E", { kind: "heading", title: "Empty", sortOrder: 40 }),
    ]);
    await show();
    await drop({ "text/vl-task": "loose" }, 100);
    await vi.waitFor(() => expect(toast()).toBe("Planned"));
    expect(slot(await stored("loose"))).toBe("15 01:45 45");

    await drop({ "text/vl-task": "H", "text/vl-section": "H" }, 9 * 60 + 5);
    await vi.waitFor(() => expect(toast()).toBe("Planned 2 from “Errands”"));
    expect([slot(await stored("x")), slot(await stored("y")), (await stored("done")).plannedAt]).toEqual(["15 09:00 45", "15 09:45 30", undefined]);

    await drop({ "text/vl-task": "E", "text/vl-section": "E" }, 600);
    await vi.waitFor(() => expect(toast()).toBe("Nothing in that section to plan."));
    // Below 23:45, the last start; and a task or heading that is gone does nothing.
    await act(async () => useStore.getState().clearToast());
    await act(async () => useStore.getState().upsertTask(task("late")));
    await drop({ "text/vl-task": "late" }, 24 * 60 - 2);
    await vi.waitFor(() => expect(toast()).toBe("Planned"));
    expect(slot(await stored("late"))).toBe("15 23:45 30");
    await act(async () => useStore.getState().clearToast());
    await drop({ "text/vl-task": "gone" }, 600);
    await drop({ "text/vl-section": "gone", "text/vl-task": "gone" }, 600);
    expect(toast()).toBeNull();
  });

  it("invites planning the top of the pool from 00:00 on another day", async () => {
    await seed([task("p1", { createdAt: on(8, 0, 1) }), task("p2", { plannedMins: 60 }), task("s", { status: "snoozed" })]);
    await show();
    expect($(".vl-grid-invite p")?.textContent).toBe("2 tasks have no time yet.");
    expect($(".vl-rail-progress")?.textContent).toContain("Nothing planned");
    await act(async () => $<HTMLButtonElement>(".vl-grid-invite .vl-cta")!.click());
    await vi.waitFor(() => expect(toast()).toBe("Planned 2"));
    expect([slot(await stored("p1")), slot(await stored("p2"))]).toEqual(["15 00:00 30", "15 00:30 60"]);
    expect($(".vl-grid-invite")).toBeNull();
    expect($(".vl-rail-progress")?.textContent).toContain("0 of 2 done");
  });
});

describe("the zoom row", () => {
  it.each([
    ["60", 60, ["+", "−", "−"], ["89", "55", "34"], "34px"],
    ["13", 13, ["−"], [], "13px"],
    ["144", 144, ["+"], [], "144px"],
    ["junk", 55, ["+"], ["89"], "89px"],
    [null, 55, ["−"], ["34"], "34px"],
  ])("from a stored %s (read as %i), %j stores %j", async (stored, read, presses, written, final) => {
    await seed([], stored);
    const rows: string[] = [];
    bed.db.bridge.reply("plugin:sql|execute", async (args) => {
      const { query, values } = args as { query: string; values: unknown[] };
      if (query.includes("settings") && values[0] === "window.gridHourPx") rows.push(String(values[1]));
      return bed.db.host.request("execute", args as Record<string, unknown>);
    });
    await show(DAY(), read);
    for (const label of presses) {
      await act(async () => $<HTMLButtonElement>(`.vl-grid-zoom button[aria-label="${label === "+" ? "Taller hours" : "Shorter hours"}"]`)!.click());
    }
    await act(async () => {});
    expect([rows, $<HTMLElement>(".vl-grid")!.style.getPropertyValue("--vl-hour")]).toEqual([written, final]);
  });
});

describe("the block menu", () => {
  it("lengthens, moves to tomorrow at the same clock time across a clock change, and takes off the day", async () => {
    process.env.TZ = "Europe/Berlin";
    await seed([task("a", { plannedAt: new Date(2026, 2, 28, 10).toISOString() })]);
    await show(new Date(2026, 2, 28));
    const menu = async (label: string) => {
      await act(async () => void block("a").dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 20, clientY: 20 })));
      const item = [...document.querySelectorAll<HTMLButtonElement>(".vl-ctx [role=menuitem]")].find((b) => b.textContent === label)!;
      await act(async () => item.click());
      await act(async () => {});
    };
    await menu("15 minutes longer");
    await menu("Move to tomorrow");
    await vi.waitFor(() => expect(toast()).toBe("Moved to tomorrow"));
    const moved = await stored("a");
    expect([slot(moved), new Date(moved.plannedAt!).toISOString()]).toEqual(["29 10:00 45", "2026-03-29T08:00:00.000Z"]);
    expect(document.querySelector(".vl-ctx")).not.toBeNull(); // these entries leave the menu open
    await act(async () => bed.page.root.render(<DayPlanner caseId="tasks" day={new Date(2026, 2, 29)} />));
    await menu("Take off the day");
    await vi.waitFor(() => expect(toast()).toBe("Unplanned"));
    expect(slot(await stored("a"))).toBe("none 45");
    expect($(".vl-pool-count")?.textContent).toBe("1");
  });
});
