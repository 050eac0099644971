// The crash log both windows share: a bounded list in the web view's local storage (both pages
// have the same origin), plus the plain-text notice painted into a page that crashed before it
// showed anything.

export type WindowName = "main" | "panel";
export type CrashKind = "error" | "unhandledrejection" | "render";

export interface CrashRecord {
  at: string;
  window: WindowName;
  kind: CrashKind;
  message: string;
  stack?: string;
}

export const CRASH_LOG_KEY = "vl:crash-log";
const CRASH_LOG_LIMIT = 20;

export const CRASH_HEADLINE = "Vorlane hit an error while drawing this window.";

/** "Name: message" for an error object, the value as text for anything else. */
export function crashMessage(value: unknown): string {
  if (value instanceof Error) return `${value.name}: ${value.message}`;
  return String(value);
}

/** The stored log, oldest first; anything unreadable reads as an empty log. */
export function readCrashLog(): CrashRecord[] {
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(CRASH_LOG_KEY) ?? "[]");
    return Array.isArray(parsed) ? (parsed as CrashRecord[]) : [];
  } catch {
    return [];
  }
}

/** Logs and stores one crash, then paints it when `paint` is set. Never throws. */
export function recordCrash(window: WindowName, kind: CrashKind, value: unknown, paint = true): CrashRecord {
  const record: CrashRecord = {
    at: new Date().toISOString(),
    window,
    kind,
    message: crashMessage(value),
  };
  if (value instanceof Error && value.stack) record.stack = value.stack;
  console.error(`[vl-crash:${window}]`, record.message, value);
  try {
    const log = [...readCrashLog(), record].slice(-CRASH_LOG_LIMIT);
    localStorage.setItem(CRASH_LOG_KEY, JSON.stringify(log));
  } catch {
    // A full or unavailable storage must not turn one crash into two.
  }
  if (paint) {
    try {
      paintCrash(record);
    } catch {
      // Painting is a courtesy; the record is already logged.
    }
  }
  return record;
}

/** Draws the crash notice into #root, unless the page already shows something there. */
export function paintCrash(record: CrashRecord): void {
  const root = document.getElementById("root");
  if (!root || root.firstElementChild) return;
  const block = document.createElement("div");
  block.style.fontFamily = "sans-serif";
  block.style.padding = "2rem";
  block.style.whiteSpace = "pre-wrap";
  const lines = [CRASH_HEADLINE, record.message, `${record.window} window · ${record.kind} · ${record.at}`];
  if (record.stack) lines.push(record.stack);
  block.textContent = lines.join("\n");
  root.appendChild(block);
}

/** Records uncaught errors and unhandled promise rejections of this page for its lifetime. */
export function installCrashHandlers(window: WindowName): void {
  globalThis.addEventListener("error", (event: ErrorEvent) => {
    recordCrash(window, "error", event.error ?? event.message);
  });
  globalThis.addEventListener("unhandledrejection", (event: PromiseRejectionEvent) => {
    recordCrash(window, "unhandledrejection", event.reason);
  });
}
