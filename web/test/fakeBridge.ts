// A stand-in for the bridge the native platform injects, recording every call. Replies are set
// per command; a reply function that throws a string makes invoke reject with that text, as the
// native side does.
import type { YxInternals } from "../platform/core";

type Reply = (args: unknown) => unknown;

export interface FakeBridge extends YxInternals {
  calls: Array<{ cmd: string; args: unknown }>;
  unregistered: number[];
  reply(cmd: string, reply: Reply): void;
  /** Calls a registered callback as native code would; false when it is not registered. */
  deliver(id: number, payload: unknown): boolean;
  isRegistered(id: number): boolean;
}

export function installFakeBridge(label = "main"): FakeBridge {
  const replies = new Map<string, Reply>();
  const callbacks = new Map<number, { cb: (payload: unknown) => void; once: boolean }>();
  let nextId = 1;
  const fake: FakeBridge = {
    calls: [],
    unregistered: [],
    metadata: { currentWindow: { label } },
    async invoke(cmd, args) {
      fake.calls.push({ cmd, args });
      const reply = replies.get(cmd);
      return reply ? reply(args) : null;
    },
    transformCallback(cb, once = false) {
      const id = nextId++;
      callbacks.set(id, { cb, once });
      return id;
    },
    unregisterCallback(id) {
      fake.unregistered.push(id);
      callbacks.delete(id);
    },
    reply(cmd, reply) {
      replies.set(cmd, reply);
    },
    deliver(id, payload) {
      const entry = callbacks.get(id);
      if (!entry) return false;
      if (entry.once) callbacks.delete(id);
      entry.cb(payload);
      return true;
    },
    isRegistered(id) {
      return callbacks.has(id);
    },
  };
  globalThis.__YX_INTERNALS__ = fake;
  return fake;
}

export function removeFakeBridge(): void {
  globalThis.__YX_INTERNALS__ = undefined;
}
