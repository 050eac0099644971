// Global shortcuts: keys that reach the program while another program has the focus.
import { Channel, invoke, unregisterCallback } from "./core";

export type ShortcutState = "Pressed" | "Released";

/** What native code sends to a registration's handler for each key press and release. */
export interface ShortcutEvent {
  shortcut: string;
  id: number;
  state: ShortcutState;
}

export type ShortcutHandler = (event: ShortcutEvent) => void;

/**
 * Registers one shortcut or several ("CommandOrControl+Shift+Space") with one handler.
 * Rejects with the native error text, for instance when another program holds the keys.
 */
export async function register(shortcuts: string | string[], handler: ShortcutHandler): Promise<void> {
  const handlerChannel = new Channel<ShortcutEvent>(handler);
  try {
    await invoke("plugin:global-shortcut|register", {
      shortcuts: Array.isArray(shortcuts) ? shortcuts : [shortcuts],
      handler: handlerChannel,
    });
  } catch (error) {
    // Nothing was registered, so nothing will ever send to the handler.
    unregisterCallback(handlerChannel.id);
    throw error;
  }
}

export async function unregister(shortcuts: string | string[]): Promise<void> {
  await invoke("plugin:global-shortcut|unregister", {
    shortcuts: Array.isArray(shortcuts) ? shortcuts : [shortcuts],
  });
}

export async function unregisterAll(): Promise<void> {
  await invoke("plugin:global-shortcut|unregister_all");
}

export async function isRegistered(shortcut: string): Promise<boolean> {
  return invoke<boolean>("plugin:global-shortcut|is_registered", { shortcut });
}
