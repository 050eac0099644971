// @vitest-environment jsdom
// The chat dock in a page, on the program's SQL service, with the AI stand-in answering over TLS.
// The dock's own timers (the 15 s sort wait, the 45 s question limit) are fake; the network is real.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { aiTestBed, until } from "../../test/aiTestBed";
import { tasksReply } from "../../test/serviceStandin";
import { createCase, loadCases, setCasePrivate } from "../data/repositories/cases";
import { loadChatThread } from "../data/repositories/chat";
import { saveTask } from "../data/repositories/tasks";
import { useStore } from "../data/store";
import { ServicesProvider } from "../services/pageServices";
import { makeTask } from "../tasks/makeTask";
import { ChatDock, SORT_WAIT_MS, STILL_SORTING_TEXT } from "./ChatDock";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const bed = aiTestBed();
let root: Root;
let host: HTMLElement;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  vi.spyOn(console, "error").mockImplementation(() => {});
  document.body.innerHTML = '<div id="root"></div>';
  host = document.getElementById("root")!;
});
afterEach(() => {
  act(() => root.unmount());
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function show(caseId = "tasks"): Promise<void> {
  root = createRoot(host);
  await act(async () =>
    root.render(
      <ServicesProvider services={bed.services}>
        <ChatDock caseId={caseId} pane />
      </ServicesProvider>,
    ),
  );
}
const box = () => host.querySelector<HTMLTextAreaElement>(".vl-capture-input")!;
const bodies = () => [...host.querySelectorAll(".vl-chat-thread > div:not(.vl-chat-typing)")].map((e) => [e.className, e.textContent]);
const saidLast = () => bodies().at(-1)?.[1] ?? null;

function type(text: string): void {
  const setValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")!.set!;
  act(() => {
    setValue.call(box(), text);
    box().dispatchEvent(new Event("input", { bubbles: true }));
  });
}
function typeAndEnter(text: string): void {
  type(text);
  act(() => {
    box().dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));
  });
}
/** Sends `text` while the stand-in holds its answer; resolves once the request arrived. */
async function sendHeld(text: string): Promise<void> {
  typeAndEnter(text);
  await bed.received(1);
  await act(async () => {});
}
/** Types `text`, presses Enter and waits until the thread holds `answers` more assistant messages. */
async function send(text: string, answers = 1): Promise<void> {
  const before = bodies().filter(([cls]) => !cls.includes("vl-chat-user")).length;
  typeAndEnter(text);
  await until(async () => {
    await act(async () => {});
    return bodies().filter(([cls]) => !cls.includes("vl-chat-user")).length >= before + answers;
  }, `an answer to ${JSON.stringify(text.slice(0, 40))}`);
}
async function addTask(title: string, caseId = "tasks") {
  const task = makeTask(title, caseId);
  await saveTask(task);
  act(() => useStore.getState().upsertTask(task));
  return task;
}

describe("the thread", () => {
  it("starts empty with its invitation, the key hint following line breaks, the AI toggle following the setting", async () => {
    await show();
    expect(host.querySelector(".vl-chatdock.vl-chatdock-open.vl-chatdock-pane")).not.toBeNull();
    expect(host.querySelector(".vl-chat-empty")?.textContent).toBe(
      "Tell me anything — I sort it into tasks. Ask me a question and I answer, including how this app works.",
    );
    expect(host.querySelector(".vl-chat-thread")?.getAttribute("aria-label")).toBe("Chat with Yoxel");
    expect(box().placeholder).toBe("Tell Yoxel anything — a task, a whole brain-dump, or a question…");
    const toggle = host.querySelector<HTMLButtonElement>(".vl-capture-ai")!;
    expect([toggle.textContent, toggle.getAttribute("aria-pressed"), toggle.className]).toEqual(["AI ⟳ on", "true", "vl-capture-ai vl-capture-ai-on"]);
    expect(host.querySelector(".vl-capture-keys")?.textContent).toBe("Enter");
    type("one\ntwo");
    expect(host.querySelector(".vl-capture-keys")?.textContent).toBe("⇧ + Enter for a new line");
    act(() => useStore.getState().setSettings({ autofillDefault: false }));
    expect(toggle.textContent).toBe("AI ⟳ off");
    act(() => toggle.click());
    expect(toggle.getAttribute("aria-pressed")).toBe("true");
  });

  it("shows the case's stored messages, bubbles and receipts, as text", async () => {
    await show();
    await send("<b>buy milk</b>");
    act(() => root.unmount());
    act(() => useStore.getState().setChatMessages([]));
    await show();
    await until(async () => {
      await act(async () => {});
      return bodies().length === 2;
    });
    expect(bodies()).toEqual([
      ["vl-chat-msg vl-chat-user", "<b>buy milk</b>"],
      ["vl-chat-receipt", expect.stringMatching(/^Added as written/)],
    ]);
    expect(host.querySelector(".vl-chat-thread b")).toBeNull();
  });
});

describe("capture", () => {
  it("files a two-line dump with the AI and says where the tasks wait", async () => {
    await bed.standin.scriptOpenRouter("*", { hold: true, content: tasksReply("Call mum", "Pay rent") });
    await show();
    await sendHeld("call mum\npay rent");
    expect(host.querySelector(".vl-chat-typing")?.getAttribute("aria-label")).toBe("Yoxel is typing");
    expect(box().placeholder).toBe("Yoxel is thinking…");
    typeAndEnter("more");
    expect(box().value).toBe("more");
    await bed.standin.release();
    await until(async () => {
      await act(async () => {});
      return (saidLast()?.startsWith("Sorted") ?? false) && host.querySelector(".vl-chat-typing") === null;
    });
    expect(saidLast()).toBe("Sorted that into 2 tasks. They are waiting in Recently Added until you keep them.");
    expect(useStore.getState().tasks.map((t) => [t.title, t.aiNew])).toEqual([["Call mum", true], ["Pay rent", true]]);
    expect(box().placeholder).toBe("Tell Yoxel anything — a task, a whole brain-dump, or a question…");
  });

  it("with the AI off keeps a two-line text as one task, as written", async () => {
    await show();
    act(() => host.querySelector<HTMLButtonElement>(".vl-capture-ai")!.click());
    await send("call mum\npay rent");
    expect(saidLast()).toBe("Added as written.");
    expect(useStore.getState().tasks.map((t) => [t.title, t.source])).toEqual([["call mum\npay rent", "manual"]]);
    expect(await bed.standin.requests()).toEqual([]);
  });

  it("adds a single line as written, then replaces it with its sorted tasks", async () => {
    await bed.standin.scriptOpenRouter("*", { content: tasksReply("Call mum") });
    await show();
    await send("call mum", 1);
    expect(saidLast()).toBe('Added "Call mum" to Tasks');
    await act(() => bed.services.structuring.idle());
    expect(useStore.getState().tasks.map((t) => t.title)).toEqual(["Call mum"]);
    await act(async () => vi.advanceTimersByTime(SORT_WAIT_MS));
    expect(saidLast()).toBe('Added "Call mum" to Tasks');
  });

  it("says the line was added as written when its sort takes longer than 15 s, and answers when it settles", async () => {
    await bed.standin.scriptOpenRouter("*", { hold: true, content: tasksReply("Call mum", "Buy bulbs") });
    await show();
    await sendHeld("call mum and buy bulbs please yoxel");
    expect(useStore.getState().tasks.map((t) => [t.title, t.structuring])).toEqual([["call mum and buy bulbs please yoxel", "running"]]);
    expect(host.querySelector(".vl-chat-typing")).not.toBeNull();
    await act(async () => vi.advanceTimersByTime(SORT_WAIT_MS - 1));
    expect(bodies()).toHaveLength(1);
    await act(async () => vi.advanceTimersByTime(1));
    expect(saidLast()).toBe(STILL_SORTING_TEXT);
    expect(host.querySelector(".vl-chat-typing")).toBeNull();
    await bed.standin.release();
    await until(async () => {
      await act(async () => {});
      return saidLast()?.startsWith("Added 2") ?? false;
    });
    expect(saidLast()).toBe("Added 2 to Tasks (I can't do all of that yet — I file tasks and take simple commands; type 'help' to see them.)");
  });

  it("keeps a dump whole when it cannot be sorted, with the whole text in the notes when the title is cut", async () => {
    await bed.standin.scriptOpenRouter("*", { status: 401, raw: "no", keep: true });
    await show();
    const long = `${"a".repeat(60)}\n${"b".repeat(600)}`;
    await send(long);
    expect(saidLast()).toBe(`I could not sort that just now, so I kept it whole. It is on your list as “${"a".repeat(55)}…”.`);
    const [kept] = await bed.rows();
    expect([kept.title.length, kept.notes, kept.source]).toEqual([500, long, "manual"]);
    expect((await bed.events()).map((e) => [e.name, e.props])).toEqual([
      ["ai_error", {}],
      ["task_created", { source: "manual", count: 1 }],
    ]);
  });
});

describe("commands work without any AI", () => {
  it("makes cases and sections, flags, completes and deletes, and helps", async () => {
    bed.key = null;
    const dentist = await addTask("Call the dentist");
    const milk = await addTask("Buy milk");
    await addTask("Old heading").then((h) => act(() => useStore.getState().patchTask(h.id, { kind: "heading", sortOrder: 30 })));
    await show();
    await send("new case: “Garden”");
    await send("make a new section Errands");
    await send("flag the dentist task !!");
    await send("milk is done");
    await send("delete dentist");
    await send("help");
    expect(bodies().filter(([cls]) => !cls.includes("user")).map(([, text]) => text)).toEqual([
      'Created case "Garden"',
      'Added section "Errands"',
      'Marked "Call the dentist" !!',
      'Completed "Buy milk" — nice.',
      'Deleted "Call the dentist"',
      "I file whatever you dump into tasks and sort them in the background. I also take: 'new case X' · 'new section X' · 'mark X urgent / !!' · 'unflag X' · 'done with X' · 'delete X'. Everything else becomes tasks.",
    ]);
    expect((await loadCases()).map((c) => c.name)).toContain("Garden");
    const rows = await bed.rows();
    expect(rows.find((t) => t.title === "Errands")).toMatchObject({ kind: "heading", sortOrder: 40 });
    expect(rows.find((t) => t.id === dentist.id)).toMatchObject({ flag: 2, deletedAt: expect.any(String) });
    expect(rows.find((t) => t.id === milk.id)?.status).toBe("done");
    expect((await bed.events()).map((e) => e.name)).toEqual(["task_completed"]);
    expect(await bed.standin.requests()).toEqual([]);
  });

  it("puts the text back and apologises when a case cannot be made", async () => {
    await show();
    await send("new case “ ”");
    expect(saidLast()).toBe("I could not save that. Your message is back in the box — press Enter to try again.");
    expect(box().value).toBe("new case “ ”");
    expect(console.error).toHaveBeenCalledWith("chat: send failed", expect.anything());
  });
});

describe("questions", () => {
  it("signed out: answers politely without any request", async () => {
    await show();
    await send("call mum?");
    expect(saidLast()).toBe("Sign in from Settings and I can answer questions. Adding tasks works either way.");
    expect(await bed.standin.requests()).toEqual([]);
    expect(useStore.getState().tasks).toEqual([]);
  });

  it("signed in: asks the chat tier with the case, the last messages and the question", async () => {
    await bed.signIn();
    await addTask("Pay rent");
    await bed.standin.scriptProxy("chat", { content: "  Pay rent first.  " });
    await show();
    await send("what first?");
    expect(saidLast()).toBe("Pay rent first.");
    const [request] = await bed.standin.requests();
    expect(request.body).toMatchObject({ tier: "chat", maxTokens: 400 });
    const messages = request.body.messages as Array<{ role: string; content: string }>;
    expect(messages[0].content).toContain('The user is looking at the case "Tasks". Their open tasks:\n- Pay rent');
    expect(messages.slice(1)).toEqual([
      { role: "user", content: "what first?" },
      { role: "user", content: "what first?" },
    ]);
    expect(bed.key).not.toBeNull();
    expect((await bed.standin.requests()).some((r) => r.route === "openrouter")).toBe(false);
  });

  it("keeps a private case's name, tasks and receipts from the assistant, sending the rest of its history", async () => {
    await bed.signIn();
    const diary = await createCase("Diary");
    await setCasePrivate(diary.id, true);
    act(() => useStore.getState().setCases([...useStore.getState().cases, { ...diary, keepPrivate: true }]));
    await addTask("Therapist", diary.id);
    act(() => useStore.getState().setSettings({ autofillDefault: false }));
    await show(diary.id);
    await send("see the therapist");
    await bed.standin.scriptProxy("chat", { content: "Noted." });
    await send("what now?");
    const [request] = await bed.standin.requests();
    const messages = request.body.messages as Array<{ role: string; content: string }>;
    expect(messages[0].content).toContain("The user is looking at a case they keep private. You cannot see its name or its tasks.");
    expect(JSON.stringify(messages)).not.toMatch(/Diary|Therapist/);
    expect(messages.slice(1).map((m) => m.content)).toEqual(["see the therapist", "what now?", "what now?"]);
    expect((await loadChatThread(diary.id)).some((m) => m.body === "Added as written.")).toBe(true);
  });

  it.each([
    ["a spent allowance", { status: 429 }, 'That is this week’s messages used up. Commands still work — try "done <task>" or "flag <task> !!".'],
    ["a server error", { status: 500 }, "I could not reach my brain just then. Your message is safe — ask again in a moment."],
    ["an empty answer", { content: "   " }, "I could not reach my brain just then. Your message is safe — ask again in a moment."],
  ])("words %s for the user", async (_, answer, text) => {
    await bed.signIn();
    await bed.standin.scriptProxy("chat", answer);
    await show();
    await send("why?");
    expect(saidLast()).toBe(text);
  });

  it("gives up after 45 s", async () => {
    await bed.signIn();
    await bed.standin.scriptProxy("chat", { hold: true, content: "late" });
    await show();
    await sendHeld("why?");
    await act(async () => vi.advanceTimersByTime(45_000));
    await until(async () => {
      await act(async () => {});
      return bodies().length === 2;
    });
    expect(saidLast()).toBe("I could not reach my brain just then. Your message is safe — ask again in a moment.");
  });
});
