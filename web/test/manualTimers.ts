// Test-only: timers a test fires by hand. `fire(ms)` runs the pending timers of that delay and
// waits for what their callbacks return.
export class ManualTimers {
  pending = new Map<number, { fn: () => void; ms: number }>();
  #next = 1;
  setTimeout = (fn: () => void, ms: number): number => {
    const id = this.#next++;
    this.pending.set(id, { fn, ms });
    return id;
  };
  clearTimeout = (id: unknown): void => {
    this.pending.delete(id as number);
  };
  count(ms: number): number {
    return [...this.pending.values()].filter((t) => t.ms === ms).length;
  }
  async fire(ms: number): Promise<void> {
    const runs: unknown[] = [];
    for (const [id, t] of [...this.pending]) {
      if (t.ms !== ms) continue;
      this.pending.delete(id);
      runs.push((t.fn as () => unknown)());
    }
    await Promise.all(runs);
  }
}
