// The platform's core page API, injected into every page of the program before its own scripts.
// It carries commands to the back end and back, and keeps the callbacks that the back end calls
// (event listeners, channels). The pages use it through their own modules (web/platform/).
(() => {
  if (window.__YX_INTERNALS__) return;
  const handler = window.webkit.messageHandlers.yx;
  const callbacks = new Map();
  let nextCallback = 1;

  function transformCallback(callback, once = false) {
    const id = nextCallback++;
    callbacks.set(id, { callback, once });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  // Called by the back end. A callback that was unregistered (a listener gone) is skipped.
  function runCallback(id, payload) {
    const entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    entry.callback(payload);
  }

  // Resolves with the command's JSON value (which arrives as its JSON text); rejects with its plain
  // error text.
  function invoke(cmd, args = {}) {
    let message;
    if (args instanceof ArrayBuffer) message = { cmd, bytes: new Uint8Array(args) };
    else if (ArrayBuffer.isView(args)) message = { cmd, bytes: new Uint8Array(args.buffer, args.byteOffset, args.byteLength) };
    else message = { cmd, payload: JSON.stringify(args ?? {}) };
    return handler.postMessage(message).then(
      (json) => JSON.parse(json),
      (error) => Promise.reject(error instanceof Error ? error.message : String(error)),
    );
  }

  const label = "__YX_WINDOW_LABEL__";
  // Empty, except in the test-only executable: the origin that stands in for the built-in service
  // addresses (loopback stand-ins of the internet services).
  const serviceOrigin = "__YX_SERVICE_ORIGIN__";
  const metadata = { currentWindow: { label }, currentWebview: { label, windowLabel: label } };
  if (serviceOrigin) metadata.serviceOrigin = serviceOrigin;
  Object.defineProperty(window, "__YX_INTERNALS__", {
    value: Object.freeze({
      invoke,
      transformCallback,
      unregisterCallback,
      runCallback,
      metadata: Object.freeze(metadata),
    }),
    writable: false,
    configurable: false,
  });
})();
