// `vi.waitFor` gives up after 1 s unless told otherwise. Its limit guards against a hang, it is not
// a speed goal (speed is the bench's to measure): on a machine loaded at several times its
// processors a page's start or a round trip to the SQL service's own process took longer. Tests
// that name their own limit keep it.
import { vi } from "vitest";

const PATIENT_WAIT_MS = 10_000;
const waitFor = vi.waitFor;

vi.waitFor = ((callback, options) =>
  waitFor(callback, typeof options === "number" ? options : { timeout: PATIENT_WAIT_MS, ...options })) as typeof vi.waitFor;
