// The panel page's side of the protocol: subscribes to what the main window sends, in the order the
// protocol fixes, and only then announces itself, so the main window's answer finds every listener.
import { commandKindOf, MAIN_TO_PANEL_EVENTS, PANEL_EVENTS, type FilingResult, type PanelConfig, type PanelSnapshot, type RewriteResult } from "../shared/panel/protocol";
import { ListenerScope } from "../shared/listenerScope";
import { usePanelStore } from "./panelStore";

type Listener<T> = (value: T) => void;

/**
 * Filing and rewrite results for the views that wait for them (the receipt, the note pad). A
 * result nobody listens to is dropped.
 */
const filedListeners = new Set<Listener<FilingResult>>();
const rewroteListeners = new Set<Listener<RewriteResult>>();

export const panelResults = {
  /** Calls `listener` with each filing result; answers the function that stops it. */
  onFiled(listener: Listener<FilingResult>): () => void {
    filedListeners.add(listener);
    return () => void filedListeners.delete(listener);
  },
  /** Calls `listener` with each rewrite result; answers the function that stops it. */
  onRewrote(listener: Listener<RewriteResult>): () => void {
    rewroteListeners.add(listener);
    return () => void rewroteListeners.delete(listener);
  },
};

/** Sets the root's skin attribute, which selects the skin's colours in the stylesheet. */
export function applySkin(skin: unknown): void {
  if (typeof skin === "string" && skin !== "") document.documentElement.setAttribute("data-skin", skin);
}

const isObject = (v: unknown): v is object => typeof v === "object" && v !== null;

/** What each main-to-panel event does on this page. */
const HANDLERS: Record<(typeof MAIN_TO_PANEL_EVENTS)[number], (payload: unknown) => void> = {
  [PANEL_EVENTS.state]: (payload) => {
    if (isObject(payload)) usePanelStore.getState().receiveSnapshot(payload as PanelSnapshot);
  },
  [PANEL_EVENTS.config]: (payload) => {
    if (isObject(payload)) usePanelStore.getState().receiveConfig(payload as PanelConfig);
  },
  [PANEL_EVENTS.skin]: applySkin,
  [PANEL_EVENTS.command]: (payload) => usePanelStore.getState().receiveCommand(commandKindOf(payload)),
  [PANEL_EVENTS.filed]: (payload) => {
    if (!isObject(payload) || !usePanelStore.getState().config.enabled) return;
    for (const listener of [...filedListeners]) listener(payload as FilingResult);
  },
  [PANEL_EVENTS.rewrote]: (payload) => {
    if (!isObject(payload)) return;
    for (const listener of [...rewroteListeners]) listener(payload as RewriteResult);
  },
};

/**
 * Subscribes to the six events one after the other, then emits ready. Answers the scope that ends
 * the subscriptions (also those still being registered). A failed subscription is logged and the
 * rest go on.
 */
export async function connectToMain(scope = new ListenerScope()): Promise<ListenerScope> {
  for (const event of MAIN_TO_PANEL_EVENTS) {
    await scope.listen(event, HANDLERS[event]).catch((error) => console.error("panel: could not listen for", event, error));
  }
  if (!scope.stopped) {
    const { emit } = await import("../platform/event");
    await emit(PANEL_EVENTS.ready, {}).catch((error) => console.error("panel: could not announce itself", error));
  }
  return scope;
}
