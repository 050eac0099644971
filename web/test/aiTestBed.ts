// Test-only: the main page's AI paths on the program's SQL service with the loopback AI stand-in.
// `aiTestBed()` registers the hooks: one stand-in per file; per test a migrated database, a fresh
// store loaded from it, page services of its own (their AI client and assistant pointed at the
// stand-in, with the test's key, sign-in and timers), and telemetry recording into its table.
import { act } from "react";
import { afterAll, afterEach, beforeAll, beforeEach } from "vitest";
import { createAiClient } from "../main/ai/client";
import { realTimers } from "../main/ai/http";
import type { SignInSource } from "../main/ai/signIn";
import { createAssistant } from "../main/chat/assistant";
import { taskFromRow } from "../main/data/mappers";
import type { Task } from "../main/data/records";
import { loadCases } from "../main/data/repositories/cases";
import { loadTasks } from "../main/data/repositories/tasks";
import { loadSettings } from "../main/data/settings";
import { initialMainState, useStore } from "../main/data/store";
import { createPageServices } from "../main/assembly";
import type { PageServices } from "../main/services/pageServices";
import { ManualTimers } from "./manualTimers";
import { ServiceStandin } from "./serviceStandin";
import { migratedTestDatabase, type TestDatabase } from "./sqlDatabase";

export const OWN_KEY = "sk-or-test-key";

// Taken before any test fakes the timers: waiting for the stand-in or the database is real time.
const realSetTimeout = globalThis.setTimeout;
/** Real time passing, whatever the test did to the timers. */
export const pause = (ms: number): Promise<void> => new Promise((done) => realSetTimeout(done, ms));

/** Resolves once `check` holds (polled in real time); fails after 5 s. */
export async function until(check: () => boolean | Promise<boolean>, what = "the condition"): Promise<void> {
  for (let i = 0; i < 500; i++) {
    if (await check()) return;
    await pause(10);
  }
  throw new Error(`timed out waiting for ${what}`);
}

export interface AiTestBed {
  standin: ServiceStandin;
  /** The page's services, fresh per test, their AI client and assistant on the stand-in. */
  services: PageServices;
  db: TestDatabase;
  /** The AI client's timers (its 60 s aborts). */
  timers: ManualTimers;
  /** The stored own key; null: none stored. */
  key: string | null;
  /** Signs the page in: with `source`, else with a fresh stand-in token; null signs out. */
  signIn(source?: SignInSource | null): Promise<void>;
  /** Names of the telemetry events recorded so far, oldest first (first_open and app_open left out). */
  events(): Promise<Array<{ name: string; props: unknown }>>;
  /** Resolves once the stand-in has received `count` requests in all. */
  received(count: number): Promise<void>;
  /** The task rows as stored (deleted ones too). */
  rows(): Promise<Task[]>;
  /** Reloads the store's tasks and cases from the database. */
  reload(): Promise<void>;
}

const SIGNED_OUT: SignInSource = { currentAccessToken: () => null, refreshSignIn: async () => false };

export function aiTestBed(): AiTestBed {
  const bed = { key: OWN_KEY } as AiTestBed;
  // The page's sign-in as the AI client and the assistant see it: the test sets it.
  let signedIn = SIGNED_OUT;
  const signIn = () => signedIn;

  // Starting the stand-in (a Python process with a certificate of its own) takes seconds on a busy machine.
  beforeAll(async () => {
    bed.standin = await ServiceStandin.start();
  }, 60_000);
  afterAll(async () => {
    await bed.standin.stop();
  });
  beforeEach(async () => {
    await bed.standin.reset();
    bed.db = await migratedTestDatabase();
    bed.key = OWN_KEY;
    bed.timers = new ManualTimers();
    act(() => useStore.setState(initialMainState()));
    signedIn = SIGNED_OUT;
    bed.services = createPageServices({
      ai: createAiClient({
        fetch: bed.standin.fetch,
        getApiKey: async () => {
          if (bed.key === null) throw "No matching entry found in secure storage";
          return bed.key;
        },
        signIn,
        setAiNote: (text) => useStore.getState().setAiNote(text),
        openRouterBase: () => bed.standin.origin,
        projectUrl: () => bed.standin.origin,
        timers: bed.timers,
      }),
      assistant: createAssistant({ fetch: bed.standin.fetch, projectUrl: () => bed.standin.origin, signIn, timers: realTimers }),
    });
    await bed.services.telemetry.start("", {});
    await act(async () => {
      useStore.getState().setSettings(await loadSettings());
      await bed.reload();
    });
  });
  afterEach(async () => {
    await bed.standin.release();
    await bed.services.structuring.idle();
    bed.services.telemetry.stop();
    await bed.db.stop();
  });

  bed.signIn = async (source) => {
    if (source === null) {
      signedIn = SIGNED_OUT;
      return;
    }
    const token = source ? null : await bed.standin.token();
    signedIn = source ?? { currentAccessToken: () => token, refreshSignIn: async () => false };
  };
  bed.events = async () =>
    (await bed.db.handle.select<{ name: string; props: string }>("SELECT name, props FROM telemetry_outbox ORDER BY queued_at, rowid"))
      .filter((r) => r.name !== "first_open" && r.name !== "app_open")
      .map((r) => ({ name: r.name, props: JSON.parse(r.props) }));
  bed.received = (count) => until(async () => (await bed.standin.requests()).length >= count, `${count} requests`);
  bed.rows = async () => (await bed.db.handle.select<Record<string, unknown>>("SELECT * FROM task")).map(taskFromRow);
  bed.reload = async () => {
    const store = useStore.getState();
    store.setCases(await loadCases());
    store.setTasks(await loadTasks());
  };
  return bed;
}
