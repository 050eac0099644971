// @vitest-environment jsdom
// Filing captured text on the program's SQL service, with the AI stand-in answering over TLS:
// what is saved, what the chat shows, undo (also while the AI still holds its answer) and re-dictation.
import { act } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { aiTestBed } from "../../test/aiTestBed";
import { tasksReply } from "../../test/serviceStandin";
import { createCase, loadCases } from "../data/repositories/cases";
import { loadChatThread } from "../data/repositories/chat";
import { useStore } from "../data/store";
import { fileCapture } from "./fileCapture";
import { createPanelCaptures } from "./panelCapture";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;

const bed = aiTestBed();
const ai = () => bed.services.ai;
/** This page life's panel captures. */
const filePanelCapture = (captureId: string, text: string, replacedId?: string) => bed.services.panelCaptures.file(captureId, text, replacedId);
const undoPanelCapture = (captureId: string) => bed.services.panelCaptures.undo(captureId);
beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  return () => vi.restoreAllMocks();
});

const liveTitles = async () => (await bed.rows()).filter((t) => !t.deletedAt).map((t) => t.title);
const storeTitles = () => useStore.getState().tasks.map((t) => t.title);
const thread = async (caseId = "tasks") => (await loadChatThread(caseId)).map((m) => [m.role, m.body, m.taskIds.length]);

describe("fileCapture", () => {
  it("saves the reply's tasks as suggestions of the case, and records the run", async () => {
    await bed.standin.scriptOpenRouter("*", { content: tasksReply("Call mum", "Pay rent") });
    const result = await fileCapture("  call mum\npay rent  ", "tasks", ai(), bed.services.telemetry);
    expect(result).toMatchObject({ toBrief: false, newCaseId: null, newCaseName: null, count: 2 });
    const rows = await bed.rows();
    expect(rows.map((t) => [t.id, t.title, t.caseId, t.aiNew, t.source])).toEqual([
      [result.taskIds[0], "Call mum", "tasks", true, "braindump"],
      [result.taskIds[1], "Pay rent", "tasks", true, "braindump"],
    ]);
    expect(storeTitles()).toEqual(["Call mum", "Pay rent"]);
    expect(await bed.events()).toEqual([
      { name: "ai_parse_used", props: {} },
      { name: "task_created", props: { source: "ai", count: 2 } },
    ]);
    const [request] = await bed.standin.requests();
    expect((request.body.messages as Array<{ content: string }>)[1].content).toBe("BEGIN DUMP\ncall mum\npay rent\nEND DUMP");
  });

  it("puts tasks straight into the brief when the text asks for it", async () => {
    await bed.standin.scriptOpenRouter("*", { content: tasksReply("Call mum") });
    expect(await fileCapture("put these in my brief: call mum", "tasks", ai(), bed.services.telemetry)).toMatchObject({ toBrief: true, count: 1 });
    expect((await bed.rows())[0].aiNew).toBe(false);
  });

  it("makes the case the assistant is asked for and files into it; the case stays when the AI fails", async () => {
    await bed.standin.scriptOpenRouter("*", { content: tasksReply("Dig beds", "Buy seed") });
    const result = await fileCapture("yoxel, make a case called Garden plans. dig beds and buy seed", "tasks", ai(), bed.services.telemetry);
    const garden = (await loadCases()).find((c) => c.name === "Garden plans")!;
    expect(result).toMatchObject({ newCaseId: garden.id, newCaseName: "Garden plans", count: 2 });
    expect(new Set((await bed.rows()).map((t) => t.caseId))).toEqual(new Set([garden.id]));
    expect(useStore.getState().cases.map((c) => c.name)).toContain("Garden plans");

    await bed.standin.scriptOpenRouter("*", { status: 401, raw: "bad key" });
    await expect(fileCapture("yoxel new case Shed. fix door", "tasks", ai(), bed.services.telemetry)).rejects.toThrow("OpenRouter 401: bad key");
    expect((await loadCases()).map((c) => c.name)).toContain("Shed");
    expect(await liveTitles()).toEqual(["Dig beds", "Buy seed"]);
    expect((await bed.events()).map((e) => e.name).at(-1)).toBe("ai_error");
  });

  it("refuses a dump past 20,000 characters without asking the AI", async () => {
    await expect(fileCapture("x".repeat(20_001), "tasks", ai(), bed.services.telemetry)).rejects.toThrow("dump is too large");
    expect(await bed.standin.requests()).toEqual([]);
    expect((await bed.events()).map((e) => e.name)).toEqual(["ai_error"]);
  });
});

describe("panel captures", () => {
  it("mirrors the words and the answer into the active case's chat", async () => {
    await bed.standin.scriptOpenRouter("*", { content: tasksReply("Call mum", "Pay rent") });
    expect(await filePanelCapture("cap-1", "  call mum, pay rent ")).toEqual({ ok: true, count: 2 });
    expect(await thread()).toEqual([
      ["user", "call mum, pay rent", 0],
      ["yoxel", "Heard that: 2 tasks. They are waiting in Recently Added until you keep them.", 2],
    ]);
    expect((await loadChatThread("tasks"))[0].id).toBe("cap-1");
    expect(useStore.getState().chatMessages.map((m) => m.role)).toEqual(["user", "yoxel"]);
    expect(await filePanelCapture("cap-2", "   ")).toEqual({ ok: true, count: 0 });
  });

  it.each([
    ["a spent allowance", "signed-in", { status: 429 }, "The day’s AI allowance was already spent."],
    ["no sign-in and no key", "none", null, "Yoxel could not sign in to the AI."],
    ["an unreachable AI", "key", { status: 500, keep: true }, "The AI could not be reached."],
  ] as const)("reports %s with the words, keeping the user's message", async (_, access, answer, reason) => {
    if (access === "signed-in") await bed.signIn();
    if (access === "none") bed.key = null;
    if (answer) await bed.standin.scriptProxy("*", answer);
    if (answer) await bed.standin.scriptOpenRouter("*", answer);
    expect(await filePanelCapture("cap", " call mum ")).toEqual({ ok: false, reason, text: "call mum" });
    expect(await thread()).toEqual([["user", "call mum", 0]]);
    expect(console.error).toHaveBeenCalledWith("dictation: could not structure the note", expect.any(Error));
  });

  it("an undo while the AI holds its answer removes the words at once and the tasks when they come", async () => {
    await bed.standin.scriptOpenRouter("*", { hold: true, content: tasksReply("Call mum") });
    const filing = filePanelCapture("cap-1", "call mum");
    await bed.received(1);
    await undoPanelCapture("cap-1");
    expect(await thread()).toEqual([]);
    expect(useStore.getState().chatMessages).toEqual([]);
    await bed.standin.release();
    expect(await filing).toEqual({ ok: true, count: 0 });
    expect(await liveTitles()).toEqual([]);
    expect((await bed.rows()).map((t) => [t.title, Boolean(t.deletedAt)])).toEqual([["Call mum", true]]);
    expect(storeTitles()).toEqual([]);
    expect(await thread()).toEqual([]);
  });

  it("an undo while the filing fails leaves nothing, and reports no failure", async () => {
    await bed.standin.scriptOpenRouter("*", { hold: true, status: 401, raw: "bad key" });
    const filing = filePanelCapture("cap-1", "call mum");
    await bed.received(1);
    await undoPanelCapture("cap-1");
    await bed.standin.release();
    expect(await filing).toEqual({ ok: true, count: 0 });
    expect(await thread()).toEqual([]);
  });

  it("a re-dictation removes the earlier capture's tasks and words before filing the new ones", async () => {
    await bed.standin.scriptOpenRouter("*", { content: tasksReply("Call mim") }, { content: tasksReply("Call mum") });
    await filePanelCapture("cap-1", "call mim");
    expect(await filePanelCapture("cap-2", "call mum", "cap-1")).toEqual({ ok: true, count: 1 });
    expect(await liveTitles()).toEqual(["Call mum"]);
    expect(storeTitles()).toEqual(["Call mum"]);
    expect(await thread()).toEqual([
      ["user", "call mum", 0],
      ["yoxel", "Heard that: 1 task. They are waiting in Recently Added until you keep them.", 1],
    ]);
  });

  it("an undo after a restart finds the capture's tasks through the chat", async () => {
    await bed.standin.scriptOpenRouter("*", { content: tasksReply("Call mum", "Pay rent") });
    await filePanelCapture("cap-1", "call mum, pay rent");
    const restarted = createPanelCaptures(ai(), bed.services.telemetry);
    await act(() => bed.reload());
    await restarted.undo("cap-1");
    expect(await liveTitles()).toEqual([]);
    expect(storeTitles()).toEqual([]);
    expect(await thread()).toEqual([]);
  });

  it("files into the active case, in a new case when asked, or into the brief", async () => {
    const made = await createCase("Home");
    act(() => useStore.getState().setSettings({ activeCaseId: made.id }));
    await bed.standin.scriptOpenRouter("*", { content: tasksReply("A", "B") }, { content: tasksReply("C") });
    await filePanelCapture("c1", "yoxel new case Shed. a and b");
    await filePanelCapture("c2", "add to brief: c");
    expect((await thread(made.id)).map((m) => m[1])).toEqual([
      "yoxel new case Shed. a and b",
      "Heard that: 2 tasks, in a new case called “Shed”.",
      "add to brief: c",
      "Heard that: 1 task — they are in your brief.",
    ]);
  });
});
