// The bed of the component tests that run on the program's SQL service: before each test a freshly
// migrated database, the store at its start and a root in the body; after it, the root and the
// database go. Register it at the top of a file (or a describe block) and read `db` and `page`
// inside the tests.
import { afterEach, beforeEach } from "vitest";
import { initialMainState, useStore } from "../main/data/store";
import { mount, type Mounted } from "./dom";
import { migratedTestDatabase, type TestDatabase } from "./sqlDatabase";

export interface PageOnDatabase {
  readonly db: TestDatabase;
  readonly page: Mounted;
}

export function pageOnTestDatabase(): PageOnDatabase {
  let db: TestDatabase | null = null;
  let page: Mounted | null = null;
  beforeEach(async () => {
    db = await migratedTestDatabase();
    useStore.setState(initialMainState());
    page = mount();
  });
  afterEach(async () => {
    page?.remove();
    await db?.stop();
  });
  return {
    get db() {
      if (!db) throw new Error("the test database exists only inside a test");
      return db;
    },
    get page() {
      if (!page) throw new Error("the page exists only inside a test");
      return page;
    },
  };
}
