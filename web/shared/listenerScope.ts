// A set of event-bus listeners that ends together. Listening is asynchronous: a scope stopped
// before a listen resolved still unlistens it once it resolves, and its handler never runs after
// the stop, so a page that stops early never handles an event twice.

export class ListenerScope {
  #stopped = false;
  #unlisteners: Array<() => Promise<void>> = [];

  get stopped(): boolean {
    return this.#stopped;
  }

  /**
   * Calls `handler` with the payload of each `event` until the scope stops. Resolves once the
   * platform registered the listener (or at once when the scope has stopped); rejects with the
   * bus's error text.
   */
  async listen<T>(event: string, handler: (payload: T) => void): Promise<void> {
    if (this.#stopped) return;
    // Loaded on first use: the panel page loads the page-API modules when it needs them.
    const { listen } = await import("../platform/event");
    if (this.#stopped) return;
    const unlisten = await listen<T>(event, (delivered) => {
      if (!this.#stopped) handler(delivered.payload);
    });
    if (this.#stopped) void unlisten().catch(() => {});
    else this.#unlisteners.push(unlisten);
  }

  /** Ends every listener, including those still being registered. Calling it again does nothing. */
  stop(): void {
    this.#stopped = true;
    for (const unlisten of this.#unlisteners.splice(0)) void unlisten().catch(() => {});
  }
}
