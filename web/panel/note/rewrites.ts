// Rewrites of a note by the AI, as the panel tracks them: at most one waits at a time; it is
// released by its result or after two minutes. A rewritten text reaches the pad only while the
// pad still holds the text that was sent.
import { createStore, type StoreApi } from "zustand/vanilla";
import type { PanelIntent, RewriteResult, RewriteStyle } from "../../shared/panel/protocol";

export const REWRITE_TIMEOUT_MS = 120_000;
export const REWRITE_TOO_SLOW = "The AI is taking too long — your note is unchanged.";

export interface RewriteState {
  /** A rewrite was sent and has not come back. */
  busy: boolean;
  /** Shown under the rewrite buttons: the last rewrite's failure, or nothing. */
  notice: string;
}

/** A rewrite that came back with a text, with the text that had been sent for it. */
export interface RewrittenNote {
  id: string;
  body: string;
  sent: string | undefined;
}

export class Rewrites {
  readonly state: StoreApi<RewriteState> = createStore<RewriteState>()(() => ({ busy: false, notice: "" }));
  #timer: ReturnType<typeof setTimeout> | null = null;
  #sent = new Map<string, string>();
  #listeners = new Set<(note: RewrittenNote) => void>();

  constructor(private readonly send: (intent: PanelIntent) => void) {}

  /** Asks the main window to rewrite note `id`, whose text is `text`. */
  start(id: string, text: string, style: RewriteStyle): void {
    this.#cancelTimeout();
    this.state.setState({ busy: true, notice: "" });
    this.#timer = setTimeout(() => {
      this.#timer = null;
      this.state.setState({ busy: false, notice: REWRITE_TOO_SLOW });
    }, REWRITE_TIMEOUT_MS);
    this.#sent.set(id, text);
    this.send({ kind: "note-transform", id, text, style });
  }

  /** A result of the main window, also one that came after the time-out. */
  received(result: RewriteResult): void {
    this.#cancelTimeout();
    const sent = this.#sent.get(result.id);
    this.#sent.delete(result.id);
    if (typeof result.body !== "string") {
      this.state.setState({ busy: false, notice: typeof result.error === "string" ? result.error : "" });
      return;
    }
    this.state.setState({ busy: false, notice: "" });
    for (const listener of [...this.#listeners]) listener({ id: result.id, body: result.body, sent });
  }

  /** Calls `listener` with each rewritten note; answers the function that stops it. */
  onRewritten(listener: (note: RewrittenNote) => void): () => void {
    this.#listeners.add(listener);
    return () => void this.#listeners.delete(listener);
  }

  dispose(): void {
    this.#cancelTimeout();
  }

  #cancelTimeout(): void {
    if (this.#timer !== null) clearTimeout(this.#timer);
    this.#timer = null;
  }
}
