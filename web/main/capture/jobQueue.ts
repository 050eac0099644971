// A first-in first-out queue of ids that runs one job at a time. The head stays in the list while
// its job runs, so offering it again is recognised as already queued.

export interface JobHooks<R> {
  /** Runs once when an id joins the queue. */
  start(id: string): void;
  /** The job itself. */
  step(id: string): Promise<R>;
  success(id: string, result: R): Promise<void>;
  /** Runs when the step or the success hook failed; its own failure is ignored. */
  failure(id: string, error: unknown): Promise<void>;
}

export type Offer = "queued" | "already" | "full";

export interface JobQueue {
  /** Adds `id` unless it is queued already or the queue is full; a new id starts running when its turn comes. */
  offer(id: string): Offer;
  /** The ids waiting or under way, the head first. */
  ids(): readonly string[];
  /** Resolves once the queue is empty and no job runs. */
  idle(): Promise<void>;
}

export function createJobQueue<R>(hooks: JobHooks<R>, limit: number): JobQueue {
  const ids: string[] = [];
  let running: Promise<void> | null = null;

  async function run(): Promise<void> {
    while (ids.length > 0) {
      const id = ids[0];
      try {
        await hooks.success(id, await hooks.step(id));
      } catch (error) {
        try {
          await hooks.failure(id, error);
        } catch {
          // A failing failure hook must not stop the queue.
        }
      }
      ids.shift();
    }
  }

  function pump(): void {
    if (running) return; // the running loop picks new ids up
    running = run().finally(() => {
      running = null;
    });
  }

  return {
    offer(id) {
      if (ids.includes(id)) return "already";
      if (ids.length >= limit) return "full";
      ids.push(id);
      hooks.start(id);
      pump();
      return "queued";
    },
    ids: () => [...ids],
    idle: async () => {
      while (running) await running;
    },
  };
}
