// @vitest-environment jsdom
// The matrix on the program's SQL service: a card dropped into another quadrant takes that
// quadrant's scores, stored; a drop into its own quadrant, of outside text, or of an id that is no
// movable card of this case writes nothing.
import { act } from "react";
import { expect, it } from "vitest";
import { pageOnTestDatabase } from "../../test/pageOnDatabase";
import { makeTask as task } from "../../test/tasks";
import { loadTasks, saveTasks } from "../data/repositories/tasks";
import { useStore } from "../data/store";
import { MatrixView } from "./MatrixView";

const bed = pageOnTestDatabase();
const quadrant = (id: string) => bed.page.host.querySelector<HTMLElement>(`[data-quadrant="${id}"]`)!;
const cards = (id: string) => [...quadrant(id).querySelectorAll<HTMLElement>(".vl-matrix-card")].map((c) => c.dataset.taskId);
const writes = async () => (await bed.db.handle.select<{ n: number }>("SELECT COUNT(*) AS n FROM outbox"))[0].n;

async function dragInto(to: string, text: string) {
  const target = quadrant(to);
  const event = (type: string) => {
    const e = new Event(type, { bubbles: true, cancelable: true });
    Object.defineProperty(e, "dataTransfer", { value: { getData: (type: string) => (type === "text/plain" ? text : ""), types: ["text/plain"] } });
    return e;
  };
  await act(async () => void target.dispatchEvent(event("dragenter")));
  const over = target.classList.contains("vl-matrix-over");
  await act(async () => void target.dispatchEvent(event("drop")));
  await act(async () => {});
  return over;
}

it("rescores a dropped card to its new quadrant, and writes nothing for anything else", async () => {
  await saveTasks([
    task("a", { title: "Urgent and important", urgency: 99, importance: 51 }),
    task("b", { title: "Neither", urgency: 10, importance: 10 }),
    task("heading", { kind: "heading", urgency: 99, importance: 99 }),
    task("sub", { parentId: "a", urgency: 99, importance: 99 }),
    task("snoozed sub", { parentId: "a", status: "snoozed", urgency: 10, importance: 10 }),
    task("other", { caseId: "work", urgency: 99, importance: 99 }),
  ]);
  useStore.getState().setTasks(await loadTasks());
  bed.db.handle.outbox.set({ ownerKey: "me", onChange: () => {} });
  await act(async () => bed.page.root.render(<MatrixView caseId="tasks" />));
  expect([cards("do-now"), cards("drop")]).toEqual([["a"], ["b", "snoozed sub"]]);
  expect(quadrant("drop").querySelector<HTMLElement>('[data-task-id="snoozed sub"]')?.draggable).toBe(false);
  expect(quadrant("schedule").querySelector(".vl-matrix-empty")?.textContent).toBe("-");

  expect(await dragInto("schedule", "a")).toBe(true);
  expect(quadrant("schedule").classList.contains("vl-matrix-over")).toBe(false);
  expect(cards("schedule")).toEqual(["a"]);
  expect((await bed.db.handle.select("SELECT urgency, importance FROM task WHERE id = 'a'"))[0]).toEqual({ urgency: 25, importance: 85 });
  expect(await writes()).toBe(1);

  for (const [to, text] of [
    ["schedule", "a"], // already there
    ["do-now", "Shopping list\nmilk"], // outside text
    ["drop", "heading"],
    ["drop", "sub"],
    ["do-now", "snoozed sub"],
    ["drop", "other"],
  ]) {
    await dragInto(to, text);
  }
  expect(await writes()).toBe(1);
  expect((await bed.db.handle.select("SELECT id, urgency, importance FROM task WHERE id IN ('heading','sub','other') ORDER BY id"))).toEqual([
    { id: "heading", urgency: 99, importance: 99 },
    { id: "other", urgency: 99, importance: 99 },
    { id: "sub", urgency: 99, importance: 99 },
  ]);
});
