// @vitest-environment jsdom
// Reminders and check-ins on the program's SQL service; notifications go to the fake bridge.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { migratedTestDatabase, type TestDatabase } from "../../test/sqlDatabase";
import { makeTask as task } from "../../test/tasks";
import type { Task } from "../data/records";
import { loadTasks, saveTask } from "../data/repositories/tasks";
import { initialMainState, useStore } from "../data/store";
import { checkinAfter, checkinQuestion, minutesUntil, minutesUntilTomorrowNine } from "../tasks/checkinTime";
import { CheckinOverlay } from "./CheckinOverlay";
import { backText, createReminders, REMINDER_PERIOD_MS, type Reminders } from "./reminders";
import { createPageServices } from "../assembly";
import { ServicesProvider } from "../services/pageServices";
import { fakeTelemetry } from "../../test/fakeTelemetry";

const completed = { count: 0 };
const services = createPageServices({
  telemetry: fakeTelemetry({
    trackTaskCompleted: async () => {
      completed.count++;
    },
  }),
});

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let t: TestDatabase;
let stop: (() => void) | null = null;
/** This page life's reminders: a fresh permission question for each test. */
let reminders: Reminders;
const ago = (ms: number) => new Date(Date.now() - ms).toISOString();
const ahead = (ms: number) => new Date(Date.now() + ms).toISOString();
const notifications = () => t.bridge.calls.filter((c) => c.cmd === "plugin:notification|notify").map((c) => c.args);

beforeEach(async () => {
  t = await migratedTestDatabase();
  t.bridge.reply("plugin:notification|is_permission_granted", () => true);
  reminders = createReminders();
  useStore.setState(initialMainState());
  completed.count = 0;
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(async () => {
  stop?.();
  stop = null;
  vi.restoreAllMocks();
  await t.stop();
});

async function store(...tasks: Task[]) {
  for (const x of tasks) await saveTask(x);
  useStore.getState().setTasks(await loadTasks());
}

/** Starts the loop and waits for its first run to finish; answers the check-ins it handed over. */
async function firstRun(): Promise<Task[][]> {
  const handed: Task[][] = [];
  const selects = () => t.bridge.calls.filter((c) => c.cmd === "plugin:sql|select").length;
  const before = selects();
  stop = reminders.start((tasks) => handed.push(tasks));
  await vi.waitFor(() => expect(selects()).toBeGreaterThanOrEqual(before + 2));
  await new Promise((r) => setTimeout(r, 150)); // the saves and the notification after the queries
  return handed;
}

describe("the loop", () => {
  it("reopens a due reminder without its reminder time and notifies once, by its title", async () => {
    await store(task("r", { title: "Call the bank", status: "snoozed", remindAt: ago(60_000) }), task("later", { status: "snoozed", remindAt: ahead(60_000) }));
    const handed = await firstRun();
    expect(handed).toEqual([]);
    const saved = await loadTasks();
    const reopened = saved.find((x) => x.id === "r")!;
    const later = saved.find((x) => x.id === "later")!;
    expect(reopened).toMatchObject({ id: "r", status: "open" });
    expect(reopened.remindAt).toBeUndefined();
    expect(later.status).toBe("snoozed");
    expect(useStore.getState().tasks.find((x) => x.id === "r")?.status).toBe("open");
    expect(notifications()).toEqual([{ options: { title: "Yoxel", body: "Call the bank is back." } }]);

    // The same due time never fires twice: the next run finds nothing.
    stop!();
    await firstRun();
    expect(notifications()).toHaveLength(1);
  });

  it("gives one notification for several tasks", async () => {
    await store(...["a", "b", "c"].map((id) => task(id, { status: "snoozed", remindAt: ago(1000) })));
    await firstRun();
    expect(notifications()).toEqual([{ options: { title: "Yoxel", body: "3 tasks are back." } }]);
  });

  it("hands a due check-in to the dialog, keeping its reminder, and never notifies for it", async () => {
    const remindAt = ago(5000);
    await store(task("c", { status: "snoozed", checkinAt: ago(1000), remindAt }));
    const handed = await firstRun();
    expect(handed).toHaveLength(1);
    expect(handed[0]).toMatchObject([{ id: "c", status: "open", remindAt }]);
    expect((await loadTasks())[0]).toMatchObject({ status: "open", remindAt });
    expect(notifications()).toEqual([]);
  });

  it("reopens silently when notifications are refused, asking once per page", async () => {
    t.bridge.reply("plugin:notification|is_permission_granted", () => false);
    t.bridge.reply("plugin:notification|request_permission", () => "denied");
    await store(task("a", { status: "snoozed", remindAt: ago(1000) }));
    await firstRun();
    expect((await loadTasks())[0].status).toBe("open");
    await store(task("b", { status: "snoozed", remindAt: ago(1000) }));
    stop!();
    await firstRun();
    expect((await loadTasks()).map((x) => x.status)).toEqual(["open", "open"]);
    expect(notifications()).toEqual([]);
    expect(t.bridge.calls.filter((c) => c.cmd === "plugin:notification|request_permission")).toHaveLength(1);
  });

  it("runs every minute and on focus, never two runs at once", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    try {
      let release!: () => void;
      const gate = new Promise<void>((r) => (release = r));
      let queries = 0;
      t.bridge.reply("plugin:sql|select", async () => {
        queries++;
        await gate;
        return [];
      });
      stop = reminders.start(() => {});
      globalThis.dispatchEvent(new Event("focus"));
      globalThis.dispatchEvent(new Event("focus"));
      release();
      await vi.waitFor(() => expect(queries).toBe(2)); // one run: check-ins and reminders
      await new Promise((r) => setTimeout(r, 20));
      expect(queries).toBe(2);
      vi.advanceTimersByTime(REMINDER_PERIOD_MS);
      await vi.waitFor(() => expect(queries).toBe(4));
      globalThis.dispatchEvent(new Event("focus"));
      await vi.waitFor(() => expect(queries).toBe(6));
      stop();
      vi.advanceTimersByTime(REMINDER_PERIOD_MS);
      globalThis.dispatchEvent(new Event("focus"));
      await new Promise((r) => setTimeout(r, 20));
      expect(queries).toBe(6);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("texts and times", () => {
  it("words the notification and the question", () => {
    expect(backText([{ title: "Pay rent" }])).toBe("Pay rent is back.");
    expect(backText([{ title: "a" }, { title: "b" }])).toBe("2 tasks are back.");
    expect(checkinQuestion(2)).toBe("Still on it? Done, or not started yet?");
    expect(checkinQuestion(3)).toBe("This keeps coming back — are you really going to do it, or should it go?");
  });

  it("counts minutes to tomorrow 9:00 by the wall clock across a daylight-saving change", () => {
    const saved = process.env.TZ;
    process.env.TZ = "Europe/Berlin";
    try {
      expect(minutesUntilTomorrowNine(new Date(2026, 2, 28, 21, 0))).toBe(11 * 60); // 12 h on the clock, 1 h skipped
      expect(minutesUntilTomorrowNine(new Date(2026, 2, 10, 9, 0))).toBe(24 * 60);
      expect(minutesUntil(new Date(Date.now() - 5000))).toBe(1);
      const now = new Date("2026-03-10T12:00:00.000Z");
      expect(checkinAfter(task("a", { checkinCount: 2 }), 0, now)).toMatchObject({
        status: "snoozed", checkinAt: "2026-03-10T12:01:00.000Z", checkinCount: 3, updatedAt: now.toISOString(),
      });
    } finally {
      process.env.TZ = saved;
    }
  });
});

describe("the check-in dialog", () => {
  let root: Root;
  let queue: Task[];
  const host = () => document.getElementById("root")!;
  const render = () =>
    act(() =>
      root.render(
        <ServicesProvider services={services}>
          <CheckinOverlay queue={queue} advance={() => { queue = queue.slice(1); render(); }} />
        </ServicesProvider>,
      ),
    );
  const click = (el: Element | null | undefined) => act(async () => (el as HTMLElement).click());
  const button = (label: string) => [...host().querySelectorAll("button")].find((b) => b.textContent?.startsWith(label));

  beforeEach(async () => {
    document.body.innerHTML = '<div id="root"></div>';
    root = createRoot(host());
    await store(task("a", { title: "Write report", checkinCount: 1 }), task("b", { title: "Fix bike", checkinCount: 3 }));
    queue = useStore.getState().tasks;
    render();
  });
  afterEach(() => act(() => root.unmount()));

  it("shows one task at a time with its question and how many wait; Not started only advances", async () => {
    expect(host().querySelector('[role="dialog"]')?.getAttribute("aria-label")).toBe("Check-in");
    expect(host().querySelector(".vl-checkin-title")?.textContent).toBe("Write report");
    expect(host().querySelector(".vl-checkin-question")?.textContent).toBe(checkinQuestion(1));
    expect(host().querySelector(".vl-checkin-remaining")?.textContent).toBe("1 more waiting");
    await click(button("Not started"));
    expect(host().querySelector(".vl-checkin-title")?.textContent).toBe("Fix bike");
    expect(host().querySelector(".vl-checkin-question")?.textContent).toBe(checkinQuestion(3));
    expect(host().querySelector(".vl-checkin-remaining")).toBeNull();
    expect((await loadTasks()).map((x) => x.status)).toEqual(["open", "open"]);
  });

  it("Done marks the task done, records one completion and advances", async () => {
    await click(button("Done"));
    await vi.waitFor(() => expect(host().querySelector(".vl-checkin-title")?.textContent).toBe("Fix bike"));
    expect((await loadTasks()).find((x) => x.id === "a")?.status).toBe("done");
    expect(useStore.getState().tasks.find((x) => x.id === "a")?.status).toBe("done");
    expect(completed.count).toBe(1);
  });

  it("Snooze again for 3 hours sets the check-in 180 minutes ahead and counts it", async () => {
    const before = Date.now();
    await click(button("Snooze again"));
    expect(host().querySelector(".vl-snooze-trigger")?.getAttribute("aria-expanded")).toBe("true");
    await click(button("3 hours"));
    await vi.waitFor(() => expect(host().querySelector(".vl-checkin-title")?.textContent).toBe("Fix bike"));
    const saved = (await loadTasks()).find((x) => x.id === "a")!;
    expect(saved).toMatchObject({ status: "snoozed", checkinCount: 2 });
    const minutes = (Date.parse(saved.checkinAt!) - before) / 60_000;
    expect(minutes).toBeGreaterThanOrEqual(180);
    expect(minutes).toBeLessThan(181);
    expect(completed.count).toBe(0);
  });

  it("closes the snooze menu on Escape without closing the dialog", async () => {
    await click(button("Snooze again"));
    await act(async () => document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })));
    expect(host().querySelector(".vl-snooze-panel")).toBeNull();
    expect(host().querySelector(".vl-checkin-title")?.textContent).toBe("Write report");
  });
});
