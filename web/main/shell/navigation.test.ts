import { describe, expect, it } from "vitest";
import type { MainView, SyncStatus } from "../data/store";
import { needsOnboarding } from "../data/store";
import { destinationKey, effectiveView, stepUiScale, toolbarViews, zoomDirectionOf, type ZoomDirection } from "./navigation";

describe("views", () => {
  it.each<[MainView, boolean, boolean, MainView]>([
    ["matrix", true, false, "ranked"],
    ["matrix", true, true, "matrix"],
    ["chat", false, true, "ranked"],
    ["chat", true, false, "chat"],
    ["calendar", false, false, "calendar"],
    ["ranked", false, false, "ranked"],
  ])("%s with chat %s and matrix %s shows %s", (view, chat, matrix, shown) => {
    expect(effectiveView(view, chat, matrix)).toBe(shown);
  });

  it.each([
    [false, false, ["Ranked", "Calendar"]],
    [true, false, ["Ranked", "Calendar", "Chat"]],
    [false, true, ["Ranked", "Calendar", "Matrix"]],
    [true, true, ["Ranked", "Calendar", "Chat", "Matrix"]],
  ])("tabs with chat %s and matrix %s", (chat, matrix, labels) => {
    expect(toolbarViews(chat, matrix).map((t) => t.label)).toEqual(labels);
  });

  it("keys a case by its effective view and other destinations by their kind", () => {
    expect(destinationKey({ kind: "case", id: "w" }, effectiveView("matrix", true, false))).toBe("case:w:ranked");
    expect(destinationKey({ kind: "snoozed" }, "chat")).toBe("snoozed");
  });
});

describe("zoom", () => {
  it.each<[number, ZoomDirection, number]>([
    [100, "in", 110],
    [95, "in", 100],
    [95, "out", 90],
    [100, "out", 90],
    [200, "in", 200],
    [70, "out", 70],
    [195, "in", 200],
    [64, "out", 70],
    [150, "reset", 100],
  ])("%s %s gives %s", (percent, direction, next) => {
    expect(stepUiScale(percent, direction)).toBe(next);
  });

  it.each([
    [{ key: "=", ctrlKey: true, altKey: false }, "in"],
    [{ key: "+", ctrlKey: true, altKey: false }, "in"],
    [{ key: "-", ctrlKey: true, altKey: false }, "out"],
    [{ key: "_", ctrlKey: true, altKey: false }, "out"],
    [{ key: "0", ctrlKey: true, altKey: false }, "reset"],
    [{ key: "=", ctrlKey: true, altKey: true }, null],
    [{ key: "=", ctrlKey: false, altKey: false }, null],
    [{ key: "9", ctrlKey: true, altKey: false }, null],
  ])("%o asks %s", (key, direction) => {
    expect(zoomDirectionOf(key)).toBe(direction);
  });
});

it.each<[boolean, boolean, SyncStatus, boolean]>([
  [false, false, "disabled", true],
  [true, false, "disabled", false],
  [false, true, "disabled", false],
  [false, false, "idle", false],
  [false, false, "offline", false],
])("onboarding with load failed %s, done %s and sync %s: %s", (failed, done, status, shown) => {
  expect(needsOnboarding(failed, done, status)).toBe(shown);
});
