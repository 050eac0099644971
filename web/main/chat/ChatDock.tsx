// The chat of one case: its thread and the capture box below it. Each sent line is handled by
// `handleChatLine`; the dock holds only its own state (the input, the AI toggle, whether it is
// thinking, and the 15 s waits for background sorts). Every text is drawn as React text.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { onSortSettled } from "../capture/sortReplies";
import { useStore } from "../data/store";
import { handleChatLine, SEND_FAILED_TEXT } from "./handleLine";
import { postChatMessage } from "../data/postMessage";
import { loadThreadIntoStore } from "./thread";
import "./chat.css";

/** How long the dock waits for a background sort before saying the task was added as written. */
export const SORT_WAIT_MS = 15_000;
/** Messages of the case the thread shows. */
export const THREAD_SIZE = 200;
export const STILL_SORTING_TEXT = "Added as written — still sorting in the background.";

const EMPTY_TEXT = "Tell me anything — I sort it into tasks. Ask me a question and I answer, including how this app works.";
const PLACEHOLDER = "Tell Yoxel anything — a task, a whole brain-dump, or a question…";
const BUSY_PLACEHOLDER = "Yoxel is thinking…";

export interface ChatDockProps {
  caseId: string;
  /** Shown as a pane (the Chat tab always shows it so, open). */
  pane?: boolean;
}

/** The ids of the background sorts the dock waits for, each with its 15 s timer. */
function useSortWaits(caseId: string) {
  const timers = useRef(new Map<string, ReturnType<typeof setTimeout>>());
  const [waiting, setWaiting] = useState(0);

  const stop = useCallback((taskId: string) => {
    const timer = timers.current.get(taskId);
    if (timer === undefined) return false;
    clearTimeout(timer);
    timers.current.delete(taskId);
    setWaiting(timers.current.size);
    return true;
  }, []);

  const wait = useCallback(
    (taskId: string) => {
      const timer = setTimeout(() => {
        if (stop(taskId)) void postChatMessage(caseId, "yoxel", STILL_SORTING_TEXT, [taskId]);
      }, SORT_WAIT_MS);
      timers.current.set(taskId, timer);
      setWaiting(timers.current.size);
    },
    [caseId, stop],
  );

  useEffect(() => onSortSettled((taskId) => void stop(taskId)), [stop]);
  // Leaving the dock ends every wait; the sorts themselves go on and still answer in the thread.
  useEffect(() => {
    const running = timers.current;
    return () => {
      for (const timer of running.values()) clearTimeout(timer);
      running.clear();
    };
  }, []);

  return { wait, waiting: waiting > 0 };
}

export function ChatDock({ caseId, pane = true }: ChatDockProps) {
  const all = useStore((s) => s.chatMessages);
  const autofillDefault = useStore((s) => s.settings.autofillDefault);
  const [input, setInput] = useState("");
  const [aiOn, setAiOn] = useState(autofillDefault);
  const [thinking, setThinking] = useState(false);
  const { wait, waiting } = useSortWaits(caseId);
  const threadRef = useRef<HTMLDivElement>(null);
  const inputRef = useRef<HTMLTextAreaElement>(null);
  const busy = thinking || waiting;

  useEffect(() => setAiOn(autofillDefault), [autofillDefault]);

  useEffect(() => {
    let current = true;
    loadThreadIntoStore(caseId, THREAD_SIZE, () => current).catch((error) => console.error("chat: could not load messages", error));
    return () => {
      current = false;
    };
  }, [caseId]);

  const messages = useMemo(() => all.filter((m) => m.caseId === caseId).slice(-THREAD_SIZE), [all, caseId]);

  useLayoutEffect(() => {
    const thread = threadRef.current;
    if (thread) thread.scrollTop = thread.scrollHeight;
  }, [messages]);

  // The time from a sent line to the assistant's first answer on screen, for the benchmarks.
  const answerDue = useRef(false);
  const lastRole = messages.at(-1)?.role;
  useEffect(() => {
    if (lastRole !== "yoxel" || !answerDue.current) return;
    answerDue.current = false;
    requestAnimationFrame(() => performance.measure("vl:chat-answer-painted", "vl:chat-send"));
  }, [messages, lastRole]);

  useLayoutEffect(() => {
    const box = inputRef.current;
    if (!box) return;
    box.style.height = "auto";
    box.style.height = `${box.scrollHeight}px`;
  }, [input]);

  async function send(): Promise<void> {
    const text = input.trim();
    if (text === "" || thinking) return;
    performance.mark("vl:chat-send");
    answerDue.current = true;
    setInput("");
    try {
      await handleChatLine(text, { caseId, aiOn, setThinking, waitForSort: wait });
    } catch (error) {
      console.error("chat: send failed", error);
      setInput((now) => (now === "" ? text : now));
      await postChatMessage(caseId, "yoxel", SEND_FAILED_TEXT);
    }
  }

  function onKeyDown(event: KeyboardEvent<HTMLTextAreaElement>): void {
    if (event.key !== "Enter" || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    void send();
  }

  return (
    <div className={`vl-chatdock vl-chatdock-open${pane ? " vl-chatdock-pane" : ""}`}>
      <div className="vl-chat-thread" role="log" aria-label="Chat with Yoxel" ref={threadRef}>
        {messages.length === 0 && !busy ? <p className="vl-chat-empty">{EMPTY_TEXT}</p> : null}
        {messages.map((m) =>
          m.role === "yoxel" && m.taskIds.length > 0 ? (
            <div key={m.id} className="vl-chat-receipt">
              {m.body}
            </div>
          ) : (
            <div key={m.id} className={`vl-chat-msg vl-chat-${m.role}`}>
              {m.body}
            </div>
          ),
        )}
        {busy ? (
          <div className="vl-chat-typing" role="status" aria-label="Yoxel is typing">
            <span />
            <span />
            <span />
          </div>
        ) : null}
      </div>
      <div className="vl-capture vl-capture-grow">
        <textarea
          ref={inputRef}
          className="vl-capture-input"
          rows={1}
          aria-label="Tell Yoxel anything"
          placeholder={busy ? BUSY_PLACEHOLDER : PLACEHOLDER}
          value={input}
          onChange={(event) => setInput(event.target.value)}
          onKeyDown={onKeyDown}
        />
        <span className="vl-capture-keys">{input.includes("\n") ? "⇧ + Enter for a new line" : "Enter"}</span>
        <button
          type="button"
          className={`vl-capture-ai${aiOn ? " vl-capture-ai-on" : ""}`}
          title="Structure with AI after adding"
          aria-pressed={aiOn}
          onClick={() => setAiOn((on) => !on)}
        >
          {`AI ⟳ ${aiOn ? "on" : "off"}`}
        </button>
      </div>
    </div>
  );
}
