// Keeps the panel's snapshot current without building it at every store change. A snapshot holds
// every note body and up to 100 History texts, and a burst of store changes (200 task saves in a
// row) would otherwise build and send it 200 times. The first change posts in the next task;
// changes within 50 ms of a post merge into one trailing post; the last state always goes out; a
// payload equal to the last one sent is skipped unless it answers the panel's ready. Plain timers
// only: the main window is usually hidden, where animation frames do not run.

/** How long after a post further changes are merged into one. */
export const SNAPSHOT_MERGE_MS = 50;

export interface SnapshotPoster {
  /** A change happened: a post follows in the next task, or at the end of the merge window. */
  request(): void;
  /** Posts the current state now, even when it equals the last post (the panel asked for it). */
  postNow(): void;
  /** Drops a pending post; later requests do nothing. */
  stop(): void;
}

/**
 * `send` posts one payload; when it rejects, the next request posts even an equal payload, since
 * the panel may not have it.
 */
export function createSnapshotPoster<T>(
  build: () => T,
  send: (payload: T) => Promise<void> | void,
  mergeMs = SNAPSHOT_MERGE_MS,
): SnapshotPoster {
  let lastText: string | null = null;
  let lastPostAt = -Infinity;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let stopped = false;

  const post = (force: boolean) => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    lastPostAt = Date.now();
    const payload = build();
    const text = JSON.stringify(payload);
    if (!force && text === lastText) return;
    lastText = text;
    Promise.resolve(send(payload)).catch(() => {
      if (lastText === text) lastText = null;
    });
  };

  return {
    request() {
      if (stopped || timer !== null) return;
      timer = setTimeout(() => post(false), Math.max(0, lastPostAt + mergeMs - Date.now()));
    },
    postNow() {
      if (!stopped) post(true);
    },
    stop() {
      stopped = true;
      if (timer !== null) clearTimeout(timer);
      timer = null;
    },
  };
}
