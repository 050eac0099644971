// The platform's core page API, injected into every page of the program before its own scripts.
// It carries commands to the back end and back, and keeps the callbacks that the back end calls
// (event listeners, channels). The pages use it through their own modules (web/platform/).
(() => {
  if (window.__YX_INTERNALS__) return;
  const handler = window.webkit.messageHandlers.yx;
  // Taken before any script of the page runs. The key is this process's invoke key: the bridge
  // answers only messages that carry it, and only this script knows it, so a frame inside the page
  // cannot call commands through the message handler it can also reach.
  const post = handler.postMessage.bind(handler);
  const key = "__YX_INVOKE_KEY__";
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

  // A byte body as base64 text: WebKit would hand a typed array to the native side as a plain
  // object of numbered keys.
  function base64(bytes) {
    let text = "";
    for (let at = 0; at < bytes.length; at += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
    return btoa(text);
  }

  // Resolves with the command's JSON value (which arrives as its JSON text); rejects with its plain
  // error text. A typed array or an ArrayBuffer is sent as a byte body, anything else as JSON.
  function invoke(cmd, args = {}) {
    let message;
    if (args instanceof ArrayBuffer) message = { key, cmd, bytes: base64(new Uint8Array(args)) };
    else if (ArrayBuffer.isView(args)) message = { key, cmd, bytes: base64(new Uint8Array(args.buffer, args.byteOffset, args.byteLength)) };
    else message = { key, cmd, payload: JSON.stringify(args ?? {}) };
    return post(message).then(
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
