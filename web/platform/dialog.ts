// Native dialogs: the page side of the dialog service (main window only).
import { invoke } from "./core";

export interface DialogFilter {
  name: string;
  /** Extensions without the dot ("csv"). */
  extensions: string[];
}

export interface SaveDialogOptions {
  title?: string;
  /** A proposed file name, or a path whose folder the dialog opens. */
  defaultPath?: string;
  filters?: DialogFilter[];
}

/** Asks the user where to save; the chosen path, or null when the user cancelled. */
export async function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return await invoke<string | null>("plugin:dialog|save", { options });
}
