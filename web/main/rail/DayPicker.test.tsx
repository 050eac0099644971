// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { makeTask as task } from "../../test/tasks";
import type { Task } from "../data/records";
import { dayKey, type Day } from "../dates/days";
import { DayPicker } from "./DayPicker";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLElement;
const picked: string[] = [];
const savedZone = process.env.TZ;

beforeEach(() => {
  process.env.TZ = "America/Los_Angeles";
  vi.useFakeTimers({ now: new Date(2026, 0, 20, 15, 0), toFake: ["Date"] });
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  picked.length = 0;
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
  vi.useRealTimers();
  process.env.TZ = savedZone;
});

function show(selected: Day, tasks: Task[] = []) {
  const render = (day: Day) =>
    root.render(
      <DayPicker
        selected={day}
        tasks={tasks}
        onPick={(next) => {
          picked.push(dayKey(next));
          act(() => render(next));
        }}
      />,
    );
  act(() => render(selected));
}

const button = (name: string) =>
  [...host.querySelectorAll<HTMLButtonElement>("button")].find((b) => (b.getAttribute("aria-label") ?? b.textContent) === name);
const click = (name: string) => act(() => button(name)!.click());
const label = () => host.querySelector(".vl-daypick-label")!.textContent;
const todayButton = () => host.querySelector(".vl-daypick-today");

describe("day picker", () => {
  it("steps by calendar days and names them relative to today", () => {
    show(new Date(2026, 1, 1));
    expect(label()).toMatch(/Feb 1$/);
    expect(todayButton()).not.toBeNull();
    click("Previous day");
    expect(picked).toEqual(["2026-01-31"]);
    act(() => (todayButton() as HTMLButtonElement).click());
    expect(label()).toBe("Today");
    expect(todayButton()).toBeNull();
    click("Next day");
    expect(label()).toBe("Tomorrow");
    click("Previous day");
    click("Previous day");
    expect(label()).toBe("Yesterday");
    expect(picked).toEqual(["2026-01-31", "2026-01-20", "2026-01-21", "2026-01-20", "2026-01-19"]);
  });

  it("opens a Monday-first month grid with today, the chosen day and planned days marked", () => {
    const planned = task("p", { plannedAt: new Date(2026, 0, 28, 23, 30).toISOString() });
    show(new Date(2026, 0, 31), [planned, task("a", { plannedAt: new Date(2026, 0, 5).toISOString(), status: "archived" })]);
    click(label()!);
    const days = [...host.querySelectorAll<HTMLElement>(".vl-daypick-day")];
    expect(days).toHaveLength(42);
    expect(days[0].textContent).toBe("29"); // Monday 29 December 2025
    expect(days.filter((d) => d.dataset.out === "1").map((d) => d.textContent)).toEqual(["29", "30", "31", ...Array.from({ length: 8 }, (_, i) => `${i + 1}`)]);
    expect(days.filter((d) => d.dataset.today === "1").map((d) => d.textContent)).toEqual(["20"]);
    expect(days.filter((d) => d.getAttribute("aria-current") === "date").map((d) => d.textContent)).toEqual(["31"]);
    expect(days.filter((d) => d.querySelector(".vl-daypick-dot")).map((d) => d.textContent)).toEqual(["28"]);
  });

  it("moves the shown month with the day clamped, and closes on a pick, Escape or an outside press", () => {
    show(new Date(2026, 0, 31));
    click(label()!);
    click("Next month");
    expect(host.querySelector(".vl-daypick-month")!.textContent).toMatch(/February 2026/);
    act(() => button("Monday, February 2, 2026")!.click());
    expect(picked).toEqual(["2026-02-02"]);
    expect(host.querySelector(".vl-daypick-pop")).toBeNull();

    click(label()!);
    act(() => document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    expect(host.querySelector(".vl-daypick-pop")).toBeNull();
    click(label()!);
    act(() => document.body.dispatchEvent(new Event("pointerdown", { bubbles: true })));
    expect(host.querySelector(".vl-daypick-pop")).toBeNull();

    click(label()!);
    click("Next week");
    expect(picked.at(-1)).toBe("2026-01-27");
    expect(host.querySelector(".vl-daypick-pop")).toBeNull();
  });
});
