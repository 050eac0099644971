// Files: the page side of the file service (main window only).
import { invoke } from "./core";

/**
 * Writes `data` as the whole file at `path`. Only a path the user chose in a save dialog of this
 * run may be written, and only once; anything else rejects with the service's text.
 */
export async function writeTextFile(path: string, data: string): Promise<void> {
  await invoke("plugin:fs|write_text_file", { path, data });
}
