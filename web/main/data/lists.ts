// The lists every view reads (cases and tasks), loaded into the store once per page: the start-up
// loads them before the window is shown, and the main interface's first load waits for that same
// load instead of reading the database a second time. One `ListsLoad` per page, among its services.
import { loadCases } from "./repositories/cases";
import { enqueueTasksById, loadTasks } from "./repositories/tasks";
import type { Case, Task } from "./records";
import { useStore } from "./store";

export interface Lists {
  cases: Case[];
  tasks: Task[];
}

export interface ListsLoad {
  /**
   * Loads the cases and the tasks and puts them into the store, the first time it is called;
   * every later call answers the same promise. Rejects with the first load's error.
   */
  loadOnce(): Promise<Lists>;
}

declare module "../services/pageServices" {
  interface PageServices {
    lists: ListsLoad;
  }
}

export function createListsLoad(): ListsLoad {
  let loading: Promise<Lists> | null = null;
  return {
    loadOnce() {
      loading ??= (async () => {
        const store = useStore.getState();
        const [cases, tasks] = await Promise.all([loadCases(), loadTasks()]);
        store.setCases(cases);
        store.setTasks(tasks);
        return { cases, tasks };
      })();
      return loading;
    },
  };
}

/** Queues the tasks archived at launch for sync, now that the outbox may be active. */
export async function queueLaunchArchive(ids: readonly string[]): Promise<void> {
  await enqueueTasksById(ids);
}
