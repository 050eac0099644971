// @vitest-environment jsdom
import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CRASH_LOG_KEY, paintCrash, readCrashLog, recordCrash } from "./crashLog";
import { ErrorBoundary } from "./ErrorBoundary";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

beforeEach(() => {
  localStorage.clear();
  document.body.innerHTML = '<div id="root"></div>';
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("crash log", () => {
  it("keeps the newest 20 records of both windows in order", () => {
    for (let i = 1; i <= 21; i++) recordCrash(i % 2 ? "main" : "panel", "error", new Error(`n${i}`), false);
    const log = readCrashLog();
    expect(log).toHaveLength(20);
    expect(log[0].message).toBe("Error: n2");
    expect(log[19]).toMatchObject({ window: "main", kind: "error", message: "Error: n21" });
    expect(log[18].window).toBe("panel");
  });

  it("replaces a log that is not JSON, or not a list, by the new record", () => {
    for (const stored of ["{not json", '{"a":1}']) {
      localStorage.setItem(CRASH_LOG_KEY, stored);
      recordCrash("panel", "unhandledrejection", "plain reason", false);
      expect(readCrashLog()).toEqual([
        expect.objectContaining({ window: "panel", kind: "unhandledrejection", message: "plain reason" }),
      ]);
      expect(readCrashLog()[0].stack).toBeUndefined();
    }
  });

  it("paints only into an empty root", () => {
    const record = recordCrash("main", "error", new TypeError("boom"));
    const root = document.getElementById("root")!;
    expect(root.textContent).toContain("Vorlane hit an error while drawing this window.\nTypeError: boom\n");
    expect(root.textContent).toContain(`main window · error · ${record.at}`);
    paintCrash({ ...record, message: "second" });
    expect(root.children).toHaveLength(1);
    expect(root.textContent).not.toContain("second");
  });
});

describe("ErrorBoundary", () => {
  function Broken(): never {
    throw new Error("draw failed");
  }

  it.each([
    [false, "Vorlane hit an error while drawing this window.\ndraw failed\nFull detail is in this window's console, prefixed [vl-crash]."],
    [true, ""],
  ])("silent=%s shows %j after a drawing failure and records it", async (silent, shown) => {
    const root = document.getElementById("root")!;
    await act(async () => {
      createRoot(root).render(
        <ErrorBoundary label={silent ? "panel" : "main"} silent={silent}>
          <Broken />
        </ErrorBoundary>,
      );
    });
    expect(root.textContent).toBe(shown);
    expect(readCrashLog()).toEqual([
      expect.objectContaining({ window: silent ? "panel" : "main", kind: "render", message: "Error: draw failed" }),
    ]);
  });
});
