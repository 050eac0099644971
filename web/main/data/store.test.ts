import { beforeEach, expect, it, vi } from "vitest";
import type { Task } from "./records";
import { initialMainState, useStore } from "./store";

const task = (id: string, title = id) => ({ id, title }) as Task;

beforeEach(() => useStore.setState(initialMainState()));

it("upserts in place for a known id and appends a new one", () => {
  const s = useStore.getState();
  s.setTasks([task("a"), task("b")]);
  s.upsertTask(task("a", "A2"));
  s.upsertTask(task("c"));
  expect(useStore.getState().tasks.map((t) => t.title)).toEqual(["A2", "b", "c"]);
});

it("patches one task, and leaves the list alone for an unknown id while still notifying", () => {
  const s = useStore.getState();
  s.setTasks([task("a"), task("b")]);
  s.patchTask("b", { flag: 2 });
  const tasks = useStore.getState().tasks;
  expect(tasks[1]).toEqual({ id: "b", title: "b", flag: 2 });
  const heard = vi.fn();
  const unsubscribe = useStore.subscribe(heard);
  s.patchTask("missing", { flag: 1 });
  unsubscribe();
  expect(heard).toHaveBeenCalledTimes(1);
  expect(useStore.getState().tasks).toBe(tasks);
  s.removeTask("a");
  expect(useStore.getState().tasks.map((t) => t.id)).toEqual(["b"]);
});

it("counts toasts so the same text twice is two toasts", () => {
  const s = useStore.getState();
  const undo = () => {};
  s.showToast("Task deleted", undo);
  expect(useStore.getState().toast).toEqual({ text: "Task deleted", undo, nonce: 1 });
  s.showToast("Task deleted");
  expect(useStore.getState().toast?.nonce).toBe(2);
  s.clearToast();
  expect(useStore.getState().toast).toBeNull();
});

it("merges settings and sync fields, keeping the rest", () => {
  const s = useStore.getState();
  expect(useStore.getState().settings.skin).toBe("editorial");
  s.setSettings({ briefMax: 5 });
  s.setSync({ syncStatus: "idle", lastSyncAt: "2026-03-01T09:00:00.000Z" });
  s.setSync({ syncError: null });
  const state = useStore.getState();
  expect(state.settings).toMatchObject({ briefMax: 5, skin: "editorial", aiModel: "openai/gpt-oss-20b:free" });
  expect(state.sync).toEqual({ syncStatus: "idle", lastSyncAt: "2026-03-01T09:00:00.000Z", syncError: null });
  expect([state.selection, state.mainView, state.briefingOpen]).toEqual([{ kind: "case", id: "tasks" }, "ranked", true]);
});

it("patches many tasks in one change, keeping untouched tasks as they were", () => {
  const s = useStore.getState();
  s.setTasks([task("a"), task("b"), task("c")]);
  const [, b] = useStore.getState().tasks;
  const heard = vi.fn();
  const unsubscribe = useStore.subscribe(heard);
  s.patchTasks(new Map([["a", { flag: 1 }], ["c", { flag: 3 }], ["missing", { flag: 2 }]]));
  unsubscribe();
  expect(heard).toHaveBeenCalledTimes(1);
  const tasks = useStore.getState().tasks;
  expect(tasks.map((t) => t.flag)).toEqual([1, undefined, 3]);
  expect(tasks[1]).toBe(b);
});
