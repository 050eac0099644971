// The program's own process: the page side of the process service (main window only).
import { invoke } from "./core";

/** Replaces the running program with a fresh start of it; resolves only when that failed to start. */
export async function relaunch(): Promise<void> {
  await invoke("plugin:process|restart");
}
