// Command bridge: the lowest page-API module. Every other page-API module reaches native code
// through the functions here, which in turn use the bridge object that the native platform injects
// into every page before any page script runs.

/** What the native platform injects as `window.__YX_INTERNALS__`. */
export interface YxInternals {
  /** Sends a command; rejects with the plain error text (a string). */
  invoke(cmd: string, args?: object | Uint8Array): Promise<unknown>;
  /** Registers a callback that native code can call by its id. */
  transformCallback(cb: (payload: unknown) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
  metadata: {
    currentWindow: { label: string };
    /** Set only by the test-only executable: the origin that stands in for the built-in service addresses. */
    serviceOrigin?: string;
  };
}

declare global {
  var __YX_INTERNALS__: YxInternals | undefined;
}

/** The injected bridge. Throws when the page runs outside the program (no bridge injected). */
export function bridge(): YxInternals {
  const internals = globalThis.__YX_INTERNALS__;
  if (!internals) throw new Error("the native bridge is not available in this page");
  return internals;
}

/** Registers `cb` with the bridge and returns the id native code calls it by. */
export function transformCallback<T = unknown>(cb: (payload: T) => void, once = false): number {
  return bridge().transformCallback(cb as (payload: unknown) => void, once);
}

/** Forgets a callback registered with `transformCallback`; later calls to it are dropped. */
export function unregisterCallback(id: number): void {
  bridge().unregisterCallback(id);
}

/**
 * A message channel from native code to this page: native code sends each message to the
 * channel's callback. In command arguments a channel travels as the text "__CHANNEL__:<id>".
 */
export class Channel<T = unknown> {
  readonly id: number;
  onmessage: (message: T) => void;

  constructor(onmessage?: (message: T) => void) {
    this.onmessage = onmessage ?? (() => {});
    this.id = transformCallback<T>((message) => this.onmessage(message));
  }

  toJSON(): string {
    return `__CHANNEL__:${this.id}`;
  }
}

/** A native object owned by the page through its resource id. */
export class Resource {
  readonly #rid: number;

  constructor(rid: number) {
    this.#rid = rid;
  }

  get rid(): number {
    return this.#rid;
  }

  /** Releases the native object. Rejects with the native error text. */
  async close(): Promise<void> {
    await invoke("plugin:resources|close", { rid: this.#rid });
  }
}

export type InvokeArgs = Record<string, unknown> | Uint8Array;

/**
 * Calls a native command (a program command such as "backup_database", or a plug-in operation
 * such as "plugin:window|show") and resolves with its reply. Rejects with the error text.
 * Channels anywhere in plain-object or array arguments are sent in their wire form, whatever way
 * the bridge carries the arguments.
 */
export async function invoke<T = unknown>(cmd: string, args: InvokeArgs = {}): Promise<T> {
  const wire = args instanceof Uint8Array ? args : (toWire(args) as object);
  return (await bridge().invoke(cmd, wire)) as T;
}

function toWire(value: unknown): unknown {
  if (value instanceof Channel) return value.toJSON();
  if (Array.isArray(value)) return value.map(toWire);
  if (value !== null && typeof value === "object") {
    const proto = Object.getPrototypeOf(value);
    if (proto === Object.prototype || proto === null) {
      const out: Record<string, unknown> = {};
      for (const [key, inner] of Object.entries(value)) out[key] = toWire(inner);
      return out;
    }
  }
  return value;
}
