// @vitest-environment jsdom
// Background sorting on the program's SQL service with the AI stand-in: the queue, what replaces a
// sorted task, and every way the user's text stays as written.
import { act } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { aiTestBed } from "../../test/aiTestBed";
import { tasksReply } from "../../test/serviceStandin";
import type { Task } from "../data/records";
import { createCase, setCasePrivate } from "../data/repositories/cases";
import { loadChatThread } from "../data/repositories/chat";
import { saveTask } from "../data/repositories/tasks";
import { useStore } from "../data/store";
import { updateTask } from "../tasks/taskOps";
import { makeTask } from "../tasks/makeTask";
import { AUTOFILL_NOTES, describeAiFailure, sortedSummary } from "./sortReplies";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;

const bed = aiTestBed();
/** This test's page's queue. */
const jobs = () => bed.services.structuring;
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  return () => vi.restoreAllMocks();
});

async function added(title: string, changes: Partial<Task> = {}): Promise<Task> {
  const task = { ...makeTask(title, "tasks"), ...changes };
  await saveTask(task);
  useStore.getState().upsertTask(task);
  return task;
}
const row = async (id: string) => (await bed.rows()).find((t) => t.id === id)!;
const inStore = (id: string) => useStore.getState().tasks.find((t) => t.id === id);
const answers = async (caseId = "tasks") => (await loadChatThread(caseId)).map((m) => m.body);

describe("sorting a task", () => {
  it("replaces the task with its structured tasks, as suggestions in its case, and answers the chat that asked", async () => {
    const home = await createCase("Home");
    act(() => useStore.getState().setCases([...useStore.getState().cases, home]));
    const source = await added("call mum and the dentist, buy seed and bulbs", { caseId: home.id, notes: "before friday" });
    const reply = JSON.stringify({
      tasks: [
        { title: "Call mum and dentist", category: "call", urgency: 75, importance: 60 },
        { title: "Buy seed and bulbs", category: "order", urgency: 30, importance: 40 },
        { title: "Order bulbs", category: "order", urgency: 80, importance: 40 },
      ],
    });
    await bed.standin.scriptOpenRouter("*", { content: reply });
    const settled: string[] = [];
    bed.services.sortReplies.onSettled((id) => settled.push(id));
    bed.services.sortReplies.remember(source.id, home.id, " (hint)");

    expect(jobs().enqueue(source.id)).toBe(true);
    expect(inStore(source.id)?.structuring).toBe("running");
    await jobs().idle();

    const sent = (await bed.standin.requests())[0].body.messages as Array<{ content: string }>;
    expect(sent[1].content).toBe("BEGIN DUMP\ncall mum and the dentist, buy seed and bulbs\nbefore friday\nEND DUMP");
    expect((await row(source.id)).deletedAt).toBeDefined();
    expect(inStore(source.id)).toBeUndefined();
    const made = useStore.getState().tasks;
    expect(made.map((t) => [t.title, t.caseId, t.aiNew])).toEqual([
      ["Call mum and dentist", home.id, true],
      ["Buy seed and bulbs", home.id, true],
      ["Order bulbs", home.id, true],
    ]);
    expect(await answers(home.id)).toEqual(["Added 3 to Home · 2 urgent · order ×2 (hint)"]);
    expect((await loadChatThread(home.id))[0].taskIds).toEqual(made.map((t) => t.id));
    expect(settled).toEqual([source.id]);
    expect((await bed.events()).map((e) => e.name)).toEqual(["ai_parse_used", "task_created"]);
  });

  it("runs one sort at a time, takes 25, refuses a 26th and accepts one already queued", async () => {
    await bed.standin.scriptOpenRouter("*", { hold: true, content: tasksReply("x") }, { content: tasksReply("x"), keep: true });
    const tasks = [];
    for (let i = 0; i < 26; i++) tasks.push(await added(`task ${i}`));
    for (const t of tasks.slice(0, 25)) expect(jobs().enqueue(t.id)).toBe(true);
    expect(jobs().enqueue(tasks[25].id)).toBe(false);
    expect(useStore.getState().aiNote).toBe("AI structuring queue is full — try again shortly.");
    expect(jobs().enqueue(tasks[0].id)).toBe(true);
    expect(jobs().pending()).toHaveLength(25);
    await bed.received(1);
    expect(await bed.standin.requests()).toHaveLength(1);
  });

  it("keeps a task edited during its sort as written, and says so", async () => {
    await bed.standin.scriptOpenRouter("*", { hold: true, content: tasksReply("Call mum") });
    const source = await added("call mum");
    jobs().enqueue(source.id);
    await bed.received(1);
    await updateTask(source.id, { title: "call mum tonight" });
    await bed.standin.release();
    await jobs().idle();
    expect(await row(source.id)).toMatchObject({ title: "call mum tonight", structuring: "none" });
    expect(useStore.getState().tasks.map((t) => t.title)).toEqual(["call mum tonight"]);
    expect(useStore.getState().toast?.text).toBe("You changed this task while Yoxel was sorting it, so it stays as you wrote it.");
  });

  it("drops the result of a task deleted meanwhile", async () => {
    await bed.standin.scriptOpenRouter("*", { hold: true, content: tasksReply("Call mum") });
    const source = await added("call mum");
    jobs().enqueue(source.id);
    await bed.received(1);
    act(() => useStore.getState().removeTask(source.id));
    await bed.standin.release();
    await jobs().idle();
    expect((await bed.rows()).map((t) => t.title)).toEqual(["call mum"]);
  });

  it.each([
    ["a private task", async () => added("secret", { keepPrivate: true })],
    ["a task of a private case", async () => {
      const diary = await createCase("Diary");
      await setCasePrivate(diary.id, true);
      act(() => useStore.getState().setCases([...useStore.getState().cases, { ...diary, keepPrivate: true }]));
      return added("therapist", { caseId: diary.id });
    }],
    ["a subtask of a private task", async () => added("wrap it", { parentId: (await added("gift", { keepPrivate: true })).id })],
  ])("never sends %s", async (_, make) => {
    const task = await make();
    expect(jobs().enqueue(task.id)).toBe(false);
    expect(useStore.getState().toast?.text).toBe("Kept private. This task is saved as written.");
    expect(useStore.getState().aiNote).toBe("Kept private — the AI was not asked to sort this one.");
    await jobs().idle();
    expect(await bed.standin.requests()).toEqual([]);
    expect((await row(task.id)).structuring).toBe("none");
  });
});

describe("when sorting fails the task stays as written", () => {
  it("a spent allowance leaves it marked as being sorted, with the quota note", async () => {
    await bed.signIn();
    await bed.standin.scriptProxy("t1", { status: 429 });
    const source = await added("call mum");
    bed.services.sortReplies.remember(source.id, "tasks");
    jobs().enqueue(source.id);
    await jobs().idle();
    expect(await row(source.id)).toMatchObject({ title: "call mum", structuring: "running" });
    expect(useStore.getState().aiNote).toBe("AI quota reached — resets tomorrow");
    expect(useStore.getState().toast?.text).toBe("AI allowance used up — the task is saved as written.");
    expect(await answers()).toEqual([AUTOFILL_NOTES.quota]);
  });

  it.each([
    ["without sign-in or key", null, AUTOFILL_NOTES.signedOut, "Could not reach the AI. The task is saved as written; sorting will have to wait."],
    ["on a server error", { status: 500, keep: true }, "Added as written — the sorter hit a snag (a temporary AI error). Right-click the task to retry.", "Sorting failed — the task is saved as written. Try again later."],
    ["on unusable output", { content: "no json", keep: true }, "Added as written — the sorter hit a snag (the AI returned unusable output). Right-click the task to retry.", "Sorting failed — the task is saved as written. Try again later."],
  ])("%s it is marked failed", async (_, answer, note, toast) => {
    if (answer) await bed.standin.scriptOpenRouter("*", answer);
    else bed.key = null;
    const source = await added("call mum");
    bed.services.sortReplies.remember(source.id, "tasks");
    jobs().enqueue(source.id);
    await jobs().idle();
    expect(await row(source.id)).toMatchObject({ title: "call mum", structuring: "failed" });
    expect(useStore.getState().toast?.text).toBe(toast);
    expect(await answers()).toEqual([note]);
    expect((await bed.events()).map((e) => e.name)).toEqual(["ai_error"]);
  });

  it("a text too long to structure is refused without asking, with its own note", async () => {
    const source = await added("x".repeat(400), { notes: "y".repeat(10_000) });
    const longer = { ...source, title: "x".repeat(500), notes: "y".repeat(10_000) + "z".repeat(9_600) };
    act(() => useStore.getState().upsertTask(longer));
    jobs().enqueue(source.id);
    await jobs().idle();
    expect(useStore.getState().aiNote).toBe("This note is too long to structure. Shorten it and try again.");
    expect(inStore(source.id)?.structuring).toBe("failed");
    expect(await bed.standin.requests()).toEqual([]);
    expect(await bed.events()).toEqual([]);
  });
});

describe("answers in the chat", () => {
  it.each([
    [[{ title: "Call mum", urgency: 40, category: "call" }], "Home", 'Added "Call mum" to Home'],
    [[{ title: "a", urgency: 70, category: "call" }, { title: "b", urgency: 69, category: "call" }, { title: "c", urgency: 90, category: "other" }, { title: "d", urgency: 0, category: "other" }], "this case", "Added 4 to this case · 2 urgent · call ×2"],
    [[{ title: "a", urgency: 1, category: "errand" }, { title: "b", urgency: 1, category: "admin" }, { title: "c", urgency: 1, category: "admin" }, { title: "d", urgency: 1, category: "errand" }], "Home", "Added 4 to Home · errand ×2 · admin ×2"],
  ] as const)("sortedSummary %#", (tasks, caseName, text) => {
    expect(sortedSummary(tasks, caseName)).toBe(text);
  });

  it.each([
    ["OpenRouter request timed out after 60s", "it timed out"],
    ["OpenRouter returned unparseable JSON", "the AI returned unusable output"],
    ["OpenRouter returned JSON without a non-empty tasks[]", "the AI returned unusable output"],
    ["ai-proxy returned an empty response", "the AI returned unusable output"],
    ["OpenRouter 500: oops", "a temporary AI error"],
  ])("describeAiFailure(%j)", (message, text) => {
    expect(describeAiFailure(message)).toBe(text);
  });
});
