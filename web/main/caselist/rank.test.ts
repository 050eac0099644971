// @vitest-environment jsdom
// Rank on the program's SQL service with the AI stand-in: its toasts, the undo, what is sent to
// the AI (never a private task) and the fallback when the AI cannot be reached.
import { beforeEach, describe, expect, it, vi } from "vitest";
import { aiTestBed } from "../../test/aiTestBed";
import { makeTask as task } from "../../test/tasks";
import type { Task } from "../data/records";
import { createCase, setCasePrivate } from "../data/repositories/cases";
import { saveTasks } from "../data/repositories/tasks";
import { useStore } from "../data/store";
import { openCaseItems } from "../tasks/caseOps";
import { AI_UNREACHABLE, rankCase } from "./rank";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;

const bed = aiTestBed();
const toasts: string[] = [];
useStore.subscribe((s, before) => {
  if (s.toast && s.toast !== before.toast) toasts.push(s.toast.text);
});
beforeEach(() => {
  toasts.length = 0;
  vi.spyOn(console, "error").mockImplementation(() => {});
  return () => vi.restoreAllMocks();
});

async function seed(...tasks: Task[]) {
  await saveTasks(tasks);
  await bed.reload();
}
const order = (caseId = "tasks") => openCaseItems(caseId).map((x) => x.id);
const scores = (...entries: Array<[string, number, number]>) =>
  JSON.stringify({ scores: entries.map(([id, urgency, importance]) => ({ id, urgency, importance })) });
/** The task ids each scoring request carried, from its prompt's "id<TAB>title" lines. */
const sentIds = async () =>
  (await bed.standin.requests()).map((r) =>
    String((r.body.messages as Array<{ content: string }>)[1].content)
      .split("\n")
      .map((line) => line.split("\t")[0]),
  );

describe("rank", () => {
  it("says the case is in ranked order and asks the AI nothing when everything is scored and ordered", async () => {
    await seed(task("a", { flag: 3, sortOrder: 10 }), task("b", { flag: 1, sortOrder: 20 }));
    expect(await rankCase("tasks", null, bed.services.ai)).toBeNull();
    expect([toasts, await bed.standin.requests()]).toEqual([["Already in ranked order."], []]);
  });

  it("ranks within sections, keeps the user's order, and puts it back with unnumbered items unnumbered again", async () => {
    await seed(
      task("low", { flag: 1, sortOrder: 10 }),
      task("high", { flag: 3, sortOrder: 20 }),
      task("new", { flag: 2 }),
      task("H", { kind: "heading", sortOrder: 30 }),
      task("h1", { flag: 1, sortOrder: 40 }),
      task("h2", { flag: 3, sortOrder: 50 }),
    );
    const snapshot = await rankCase("tasks", null, bed.services.ai);
    expect(order()).toEqual(["high", "new", "low", "H", "h2", "h1"]);
    expect(toasts).toEqual(["Ranked — press again to undo"]);
    expect(await rankCase("tasks", snapshot, bed.services.ai)).toBeNull();
    expect(order()).toEqual(["new", "low", "high", "H", "h1", "h2"]);
    expect((await bed.rows()).find((x) => x.id === "new")!.sortOrder).toBeNull();
    expect(toasts.at(-1)).toBe("Back to your order");
  });

  it("scores two unscored tasks when ranking changed nothing, then ranks with their scores", async () => {
    await seed(task("a", { sortOrder: 10, title: "File taxes", notes: "by May" }), task("b", { sortOrder: 20, title: "Fix bike" }));
    await bed.standin.scriptOpenRouter("*", { content: scores(["a", 10, 10], ["b", 90, 80]) });
    const snapshot = await rankCase("tasks", null, bed.services.ai);
    expect(toasts).toEqual(["Scoring 2 with Yoxel…", "Ranked — Yoxel scored 2"]);
    expect(order()).toEqual(["b", "a"]);
    expect((await bed.rows()).find((x) => x.id === "b")).toMatchObject({ urgency: 90, importance: 80, sortOrder: 10 });
    expect(snapshot).toEqual([{ id: "a", sortOrder: 10 }, { id: "b", sortOrder: 20 }]);
    const prompt = (await bed.standin.requests())[0].body.messages as Array<{ content: string }>;
    expect(prompt[1].content).toBe("a\tFile taxes — by May\nb\tFix bike");
  });

  it("never sends a private task or a task of a private case, and says nothing when only those are unscored", async () => {
    const secret = await createCase("Secret");
    await setCasePrivate(secret.id, true);
    await seed(task("mine", { sortOrder: 10, keepPrivate: true }), task("open", { sortOrder: 20 }));
    await bed.standin.scriptOpenRouter("*", { content: scores(["open", 50, 50]) });
    await rankCase("tasks", null, bed.services.ai);
    expect(await sentIds()).toEqual([["open"]]);

    await seed(task("s1", { caseId: secret.id, sortOrder: 10 }), task("s2", { caseId: secret.id, sortOrder: 20 }));
    toasts.length = 0;
    await rankCase(secret.id, null, bed.services.ai);
    expect(toasts).toEqual([]);
    expect(await sentIds()).toEqual([["open"]]);
  });

  it.each([
    ["answers with an error", async () => bed.standin.scriptOpenRouter("*", { status: 500, repeat: 9 })],
    ["is not set up (no key, not signed in)", async () => void (bed.key = null)],
  ])("keeps the first ranking and says so once when the AI %s", async (_, setUp) => {
    await seed(task("low", { sortOrder: 10 }), task("high", { flag: 3, sortOrder: 20 }));
    await setUp();
    const snapshot = await rankCase("tasks", null, bed.services.ai);
    expect(order()).toEqual(["high", "low"]);
    expect(toasts).toEqual(["Ranked — press again to undo", AI_UNREACHABLE]);
    expect(snapshot).toEqual([{ id: "low", sortOrder: 10 }, { id: "high", sortOrder: 20 }]);
  });
});
