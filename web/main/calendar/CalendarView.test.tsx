// @vitest-environment jsdom
// The calendar on the program's SQL service: the note when events cannot be read (tasks still
// show) and the retry on the next opening, a result that arrives after the view went away, the
// filters stored as JSON and read back (also after sync filled the events first, and from the
// legacy key), and a month cell's overflow list.
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { mount, type Mounted } from "../../test/dom";
import { migratedTestDatabase, type TestDatabase } from "../../test/sqlDatabase";
import { makeTask as task } from "../../test/tasks";
import { loadTasks, saveTasks } from "../data/repositories/tasks";
import { initialMainState, useStore } from "../data/store";
import { initialCalendarState, useCalendarStore } from "./calendarStore";
import { CalendarView, LOAD_FAILED_NOTE } from "./CalendarView";

let t: TestDatabase;
let page: Mounted;
/** The month's weeks' container height jsdom answers (it lays nothing out): room for `rows` items a cell. */
let weeksRows = 3;
const clientHeight = Object.getOwnPropertyDescriptor(Element.prototype, "clientHeight")!;
Object.defineProperty(HTMLElement.prototype, "clientHeight", {
  configurable: true,
  get(this: HTMLElement) {
    return this.classList.contains("vl-cal-weeks") ? 6 * (22 + weeksRows * 20) : clientHeight.get!.call(this);
  },
});

beforeEach(async () => {
  weeksRows = 3;
  t = await migratedTestDatabase();
  useStore.setState(initialMainState());
  newPage();
});
afterEach(async () => {
  page.remove();
  await t.stop();
  vi.restoreAllMocks();
});

/** A fresh page life: the calendar store at start, and services of its own that have not read the filters yet. */
function newPage() {
  useCalendarStore.setState({ ...initialCalendarState(), anchor: new Date(2026, 5, 15, 12) });
  page = mount();
}

const today = () => new Date(2026, 5, 15, 9).toISOString();
const $ = <E extends Element = HTMLElement>(css: string) => document.querySelector<E>(css);
const $$ = (css: string) => [...document.querySelectorAll<HTMLElement>(css)];
const chip = (label: string) => $$(".vl-cal-chip").find((c) => c.textContent === label)!;
const dayCell = (key: string) => $(`.vl-cal-day[data-day="${key}"]`)!;

async function show(caseId: string | null = null) {
  await act(async () => page.root.render(<CalendarView caseId={caseId} />));
  await act(async () => {});
}
const hide = () => act(async () => page.root.render(null));

async function insertEvent(id: string, title: string) {
  await t.handle.execute(
    "INSERT INTO event (id, case_id, title, starts_at, ends_at, all_day, origin, status, reminders, created_at, updated_at) " +
      "VALUES ($1, 'tasks', $2, $3, $3, 0, 'local', 'confirmed', '[]', $3, $3)",
    [id, title, today()],
  );
}

/** Makes reads of the event table fail (or hang until released) while `mode` says so. */
function eventReads(mode: { now: "fail" | "hang" | "pass" }) {
  const held: Array<() => void> = [];
  t.bridge.reply("plugin:sql|select", (args) => {
    const { query } = args as { query: string };
    const forward = () => t.host.request("select", args as Record<string, unknown>);
    if (!query.includes("FROM event")) return forward();
    if (mode.now === "fail") throw "disk I/O error";
    if (mode.now === "hang") return new Promise((done) => held.push(() => done(forward())));
    return forward();
  });
  return { release: () => held.splice(0).forEach((go) => go()) };
}

describe("loading", () => {
  it("notes events that cannot be read while tasks still show, and reads them when opened again", async () => {
    await saveTasks([task("due", { title: "Pay rent", dueAt: today() })]);
    useStore.getState().setTasks(await loadTasks());
    await insertEvent("e1", "Dentist");
    const mode = { now: "fail" as "fail" | "pass" };
    eventReads(mode);
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    await show();
    expect($("[role=status].vl-cal-note")?.textContent).toBe(LOAD_FAILED_NOTE);
    expect(logged).toHaveBeenCalledWith("calendar: could not load events", "disk I/O error");
    expect(dayCell("2026-06-15").textContent).toContain("Pay rent");

    mode.now = "pass";
    await hide();
    await show();
    await vi.waitFor(() => expect(dayCell("2026-06-15").textContent).toContain("Dentist"));
    expect($(".vl-cal-note[role=status]")).toBeNull();
    expect(useCalendarStore.getState().loaded).toBe(true);
  });

  it("drops a result that arrives after the view went away, and asks again on the next opening", async () => {
    await insertEvent("e1", "Dentist");
    await t.handle.execute("INSERT OR REPLACE INTO settings (key,value) VALUES ('calendarFilters','{\"flaggedOnly\":true}')");
    const mode = { now: "hang" as "hang" | "pass" };
    const reads = eventReads(mode);
    await show();
    await hide();
    reads.release();
    await act(async () => {});
    expect([useCalendarStore.getState().loaded, useCalendarStore.getState().events, useCalendarStore.getState().filters.flaggedOnly]).toEqual([false, [], false]);
    mode.now = "pass";
    await show();
    await vi.waitFor(() => expect(useCalendarStore.getState().events.map((e) => e.title)).toEqual(["Dentist"]));
    expect(chip("Flagged only").getAttribute("aria-pressed")).toBe("true");
  });
});

describe("filters", () => {
  const storedFilters = async () =>
    (await t.handle.select<{ value: string }>("SELECT value FROM settings WHERE key = 'calendarFilters'"))[0]?.value ?? null;

  it("stores each change as JSON and reads it back in the next page, also when sync filled the events first", async () => {
    await t.handle.execute("INSERT INTO cases (id, name, position, updated_at) VALUES ('work', 'Work', 1, $1)", [today()]);
    useStore.getState().setCases([
      { id: "tasks", name: "Tasks", position: 0, updatedAt: today(), keepPrivate: false },
      { id: "work", name: "Work", position: 1, updatedAt: today(), keepPrivate: false },
    ]);
    await show();
    await act(async () => chip("Flagged only").click());
    await act(async () => chip("All cases").click());
    await act(async () => chip("Work").click());
    await vi.waitFor(async () =>
      expect(await storedFilters()).toBe('{"showTasks":true,"showFeeds":true,"showCompleted":true,"flaggedOnly":true,"caseIds":["work"]}'),
    );
    expect(chip("Tasks").getAttribute("aria-pressed")).toBe("true");

    // A new page life in which sync loaded the events before the calendar was first opened.
    await hide();
    page.remove();
    newPage();
    useCalendarStore.getState().setEvents([]);
    await show();
    await vi.waitFor(() => expect(chip("Flagged only").getAttribute("aria-pressed")).toBe("true"));
    expect(["All cases", "Work", "Tasks"].map((label) => chip(label).getAttribute("aria-pressed"))).toEqual(["false", "true", "true"]);
    // The next change keeps what was stored and adds to it.
    await act(async () => chip("Done").click());
    await vi.waitFor(async () =>
      expect(await storedFilters()).toBe('{"showTasks":true,"showFeeds":true,"showCompleted":false,"flaggedOnly":true,"caseIds":["work"]}'),
    );
  });

  it("reads the legacy key when no filters are stored", async () => {
    await t.handle.execute("INSERT OR REPLACE INTO settings (key,value) VALUES ('calendarShowTasks','0')");
    await show("tasks");
    await vi.waitFor(() => expect(chip("Tasks").getAttribute("aria-pressed")).toBe("false"));
    expect(chip("All cases")).toBeUndefined(); // a case's calendar has no case chips
  });
});

it.each([
  [3, ["All day", "Early"], "+2 more"],
  [4, ["All day", "Early", "Noon", "Late"], null],
])("with room for %i items a cell shows %j and %s", async (rows, shown, more) => {
  weeksRows = rows;
  const at = (h: number) => new Date(2026, 5, 15, h).toISOString();
  await saveTasks([
    task("a", { title: "All day", dueAt: at(9) }),
    task("b", { title: "Early", plannedAt: at(8) }),
    task("c", { title: "Noon", plannedAt: at(12) }),
    task("d", { title: "Late", plannedAt: at(18) }),
    task("e", { title: "Next", plannedAt: new Date(2026, 5, 16, 8).toISOString() }),
  ]);
  useStore.getState().setTasks(await loadTasks());
  await show();
  const cell = dayCell("2026-06-15");
  expect([...cell.querySelectorAll(".vl-cal-block-title")].map((e) => e.textContent)).toEqual(shown);
  expect(cell.querySelector(".vl-cal-more")?.textContent ?? null).toBe(more);
  expect(dayCell("2026-06-16").querySelector(".vl-cal-more")).toBeNull();
  if (!more) return;
  // "+n more" lists the whole day: all-day items by title, the others by time, two spaces, title.
  await act(async () => cell.querySelector<HTMLButtonElement>(".vl-cal-more")!.click());
  const entries = $$(".vl-ctx-morph [role=menuitem]").map((e) => e.textContent);
  expect(entries).toHaveLength(4);
  expect(entries[0]).toBe("All day");
  expect(entries[1]).toMatch(/\d {2}Early$|M {2}Early$/);
});
