// The plug-in services' global page APIs (one script each, split on the marker lines below). The
// program's pages import their own modules instead; these globals serve scripts that have none.
//@plugin autostart
(() => { const y = (window.__YX__ ??= {}); y.autostart = {
  enable: () => window.__YX_INTERNALS__.invoke("autostart_enable"),
  disable: () => window.__YX_INTERNALS__.invoke("autostart_disable"),
  isEnabled: () => window.__YX_INTERNALS__.invoke("autostart_is_enabled"),
}; })();
//@plugin dialog
(() => { const y = (window.__YX__ ??= {}); y.dialog = {
  save: (options = {}) => window.__YX_INTERNALS__.invoke("plugin:dialog|save", { options }),
}; })();
//@plugin fs
(() => { const y = (window.__YX__ ??= {}); y.fs = {
  writeTextFile: (path, data) => window.__YX_INTERNALS__.invoke("plugin:fs|write_text_file", { path, data }),
}; })();
//@plugin global-shortcut
(() => { const y = (window.__YX__ ??= {}); const i = () => window.__YX_INTERNALS__; y.globalShortcut = {
  register: (shortcuts, handler) => i().invoke("plugin:global-shortcut|register",
    { shortcuts: [].concat(shortcuts), handler: i().transformCallback(handler) }),
  unregister: (shortcuts) => i().invoke("plugin:global-shortcut|unregister", { shortcuts: [].concat(shortcuts) }),
  unregisterAll: () => i().invoke("plugin:global-shortcut|unregister_all"),
  isRegistered: (shortcut) => i().invoke("plugin:global-shortcut|is_registered", { shortcut }),
}; })();
//@plugin notification
(() => { const y = (window.__YX__ ??= {}); const i = () => window.__YX_INTERNALS__; y.notification = {
  isPermissionGranted: () => i().invoke("plugin:notification|is_permission_granted"),
  requestPermission: () => i().invoke("plugin:notification|request_permission"),
  notify: (options) => i().invoke("plugin:notification|notify", { options }),
}; })();
//@plugin process
(() => { const y = (window.__YX__ ??= {}); y.process = {
  relaunch: () => window.__YX_INTERNALS__.invoke("plugin:process|restart"),
}; })();
//@plugin sql
(() => { const y = (window.__YX__ ??= {}); const i = () => window.__YX_INTERNALS__; y.sql = {
  load: (db) => i().invoke("plugin:sql|load", { db }),
  execute: (db, query, values = []) => i().invoke("plugin:sql|execute", { db, query, values }),
  select: (db, query, values = []) => i().invoke("plugin:sql|select", { db, query, values }),
  close: (db) => i().invoke("plugin:sql|close", { db }),
}; })();
//@plugin updater
(() => { const y = (window.__YX__ ??= {}); const i = () => window.__YX_INTERNALS__; y.updater = {
  check: () => i().invoke("plugin:updater|check"),
  downloadAndInstall: (rid) => i().invoke("plugin:updater|download_and_install", { rid }),
}; })();
