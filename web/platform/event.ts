// Event bus: named events with one JSON payload, delivered by the platform to every page (or to one
// window's page) in the order they were emitted.
import { invoke, transformCallback, unregisterCallback } from "./core";

/** Names of the events the platform itself sends about a window or the screens. */
export enum WindowEvent {
  RESIZED = "yx://resized",
  MOVED = "yx://moved",
  CLOSE_REQUESTED = "yx://close-requested",
  DESTROYED = "yx://destroyed",
  FOCUS = "yx://focus",
  BLUR = "yx://blur",
  SCALE_CHANGED = "yx://scale-change",
  THEME_CHANGED = "yx://theme-changed",
  /** To every page: a monitor came, went or changed size, or the work area changed. */
  MONITORS_CHANGED = "yx://monitors-changed",
}

/** Which events a listener hears: from anywhere, or only those sent to one window. */
export type EventTarget = { kind: "Any" } | { kind: "Window"; label: string };

/** One delivered event. `id` is the id of the listener it was delivered to. */
export interface Event<T> {
  event: string;
  id: number;
  payload: T;
}

export type EventCallback<T> = (event: Event<T>) => void;

/** Stops a listener. Calling it again does nothing; it rejects with the native error text. */
export type UnlistenFn = () => Promise<void>;

export interface ListenOptions {
  /** A window label, or an explicit target; absent means events from anywhere. */
  target?: string | EventTarget;
}

function targetOf(options?: ListenOptions): EventTarget {
  const target = options?.target;
  if (target === undefined) return { kind: "Any" };
  return typeof target === "string" ? { kind: "Window", label: target } : target;
}

/**
 * Calls `handler` for each `event` delivered to this page. Resolves once the platform has
 * registered the listener; rejects with the native error text (nothing stays registered then).
 */
export async function listen<T>(
  event: string,
  handler: EventCallback<T>,
  options?: ListenOptions,
): Promise<UnlistenFn> {
  const handlerId = transformCallback<Event<T>>(handler);
  let eventId: number;
  try {
    eventId = await invoke<number>("plugin:event|listen", {
      event,
      target: targetOf(options),
      handler: handlerId,
    });
  } catch (error) {
    unregisterCallback(handlerId);
    throw error;
  }
  let stopped = false;
  return async () => {
    if (stopped) return;
    stopped = true;
    // Forget the callback first: nothing reaches the handler after unlisten, even while the
    // native side is still dropping the listener.
    unregisterCallback(handlerId);
    await invoke("plugin:event|unlisten", { event, eventId });
  };
}

/** Like `listen`, but the handler runs for the first delivered event only. */
export async function once<T>(
  event: string,
  handler: EventCallback<T>,
  options?: ListenOptions,
): Promise<UnlistenFn> {
  let fired = false;
  let unlisten: UnlistenFn | undefined;
  unlisten = await listen<T>(
    event,
    (delivered) => {
      if (fired) return;
      fired = true;
      void unlisten?.().catch(() => {});
      handler(delivered);
    },
    options,
  );
  // An event delivered before the listen reply arrived has already run the handler.
  if (fired) await unlisten().catch(() => {});
  return unlisten;
}

/** Sends `event` with `payload` to every page. */
export async function emit(event: string, payload?: unknown): Promise<void> {
  await invoke("plugin:event|emit", { event, payload });
}

/** Sends `event` with `payload` to the page of the window labelled `target` only. */
export async function emitTo(target: string, event: string, payload?: unknown): Promise<void> {
  await invoke("plugin:event|emit_to", { target, event, payload });
}
