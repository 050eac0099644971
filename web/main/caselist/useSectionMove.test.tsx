// @vitest-environment jsdom
// The keyboard section move on the program's SQL service.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { migratedTestDatabase, type TestDatabase } from "../../test/sqlDatabase";
import { makeTask as task } from "../../test/tasks";
import { loadTasks, saveTasks } from "../data/repositories/tasks";
import { initialMainState, useStore } from "../data/store";
import { openCaseItems } from "../tasks/caseOps";
import { MOVING_TEXT, useSectionMove, type SectionMove } from "./useSectionMove";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let t: TestDatabase;
let root: Root;
let move: SectionMove;

function Harness({ caseId }: { caseId: string }) {
  move = useSectionMove(caseId);
  return null;
}

beforeEach(async () => {
  t = await migratedTestDatabase();
  useStore.setState(initialMainState());
  await saveTasks([
    task("loose", { sortOrder: 5 }),
    task("A", { kind: "heading", sortOrder: 10 }),
    task("a", { sortOrder: 20 }),
    task("B", { kind: "heading", sortOrder: 30 }),
    task("b", { sortOrder: 40 }),
    task("C", { kind: "heading", sortOrder: 50 }),
  ]);
  useStore.getState().setTasks(await loadTasks());
  root = createRoot(document.createElement("div"));
  act(() => root.render(<Harness caseId="tasks" />));
});
afterEach(async () => {
  act(() => root.unmount());
  await t.stop();
});

const order = () => openCaseItems("tasks").map((x) => x.id);
const press = (key: string, target: EventTarget = window) =>
  act(() => void target.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true })));
const numbers = async () => Object.fromEntries((await loadTasks()).map((x) => [x.id, x.sortOrder]));
/** Waits until the case shows `expected` and every number the move gave is stored. */
const movedTo = (expected: string[]) =>
  vi.waitFor(async () => {
    expect(order()).toEqual(expected);
    expect(await numbers()).toEqual(Object.fromEntries(useStore.getState().tasks.map((x) => [x.id, x.sortOrder])));
  });

describe("keyboard section move", () => {
  it("moves with the arrows and the ends, and Escape puts every number back", async () => {
    const before = await numbers();
    act(() => move.startMove("A"));
    expect([move.movingId, useStore.getState().toast?.text]).toEqual(["A", MOVING_TEXT]);
    press("ArrowDown");
    await movedTo(["loose", "B", "b", "A", "a", "C"]);
    press("End");
    await movedTo(["loose", "B", "b", "C", "A", "a"]);
    press("Home");
    await movedTo(["loose", "A", "a", "B", "b", "C"]);
    press("ArrowDown");
    await movedTo(["loose", "B", "b", "A", "a", "C"]);
    press("Escape");
    expect(move.movingId).toBeNull();
    await vi.waitFor(async () => expect(await numbers()).toEqual(before));
  });

  it("drops on Enter, ignores keys typed into a field, and forgets everything for another case, also back in this one", async () => {
    act(() => move.startMove("B"));
    const field = document.body.appendChild(document.createElement("input"));
    press("ArrowUp", field);
    press("Enter");
    expect(move.movingId).toBeNull();
    expect(order()).toEqual(["loose", "A", "a", "B", "b", "C"]);

    act(() => move.toggleHidden("A"));
    act(() => move.startMove("C"));
    expect([...move.hidden, move.movingId]).toEqual(["A", "C"]);
    act(() => root.render(<Harness caseId="work" />));
    expect([...move.hidden, move.movingId]).toEqual([null]);
    press("ArrowUp");
    expect(order()).toEqual(["loose", "A", "a", "B", "b", "C"]);
    act(() => root.render(<Harness caseId="tasks" />));
    expect([...move.hidden, move.movingId]).toEqual([null]);
  });
});
