// Windows together with their web views. On this platform every window holds exactly one web
// view with the window's own label.
import { bridge, invoke } from "./core";
import { Window } from "./window";

export class WebviewWindow extends Window {}

/** The window and web view whose page runs this script. */
export function getCurrentWebviewWindow(): WebviewWindow {
  return new WebviewWindow(bridge().metadata.currentWindow.label);
}

/** Every window's web view. Native replies with one `{label, windowLabel}` per web view. */
export async function getAllWebviewWindows(): Promise<WebviewWindow[]> {
  const webviews = await invoke<Array<{ label: string; windowLabel: string }>>(
    "plugin:webview|get_all_webviews",
  );
  return webviews.map((w) => new WebviewWindow(w.windowLabel ?? w.label));
}

/**
 * Tells the platform that this page has painted its first screen: the pages the platform held back
 * at start-up (they would share this page's web process while it starts) load now.
 */
export async function loadDeferredPages(): Promise<void> {
  await invoke("plugin:webview|load_deferred");
}
