// @vitest-environment jsdom
import { afterEach, expect, it, vi } from "vitest";
import { copyText } from "./copyText";

afterEach(() => {
  vi.restoreAllMocks();
  Object.defineProperty(navigator, "clipboard", { value: undefined, configurable: true });
});

const leftovers = () => document.querySelectorAll("textarea").length;

it("uses the web view's clipboard when it offers one", async () => {
  const writeText = vi.fn(async () => {});
  Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
  await expect(copyText("milk")).resolves.toBe(true);
  expect(writeText).toHaveBeenCalledWith("milk");
});

it.each([
  ["no clipboard", undefined, true, true],
  ["a refused clipboard", { writeText: async () => Promise.reject(new Error("not allowed")) }, true, true],
  ["a copy command that fails", undefined, false, false],
])("with %s copies through a hidden text area and always removes it", async (_, clipboard, commandResult, answer) => {
  Object.defineProperty(navigator, "clipboard", { value: clipboard, configurable: true });
  const field = document.body.appendChild(document.createElement("input"));
  field.focus();
  let copied: string | null = null;
  document.execCommand = vi.fn(() => {
    const area = document.activeElement as HTMLTextAreaElement;
    copied = area.value.slice(area.selectionStart, area.selectionEnd);
    return commandResult;
  });
  await expect(copyText("ring the dentist")).resolves.toBe(answer);
  expect(copied).toBe("ring the dentist");
  expect(leftovers()).toBe(0);
  // The user's field has the focus back.
  expect(document.activeElement).toBe(field);
  field.remove();
});

it("answers false for nothing to copy, and when the copy command throws", async () => {
  await expect(copyText("")).resolves.toBe(false);
  document.execCommand = vi.fn(() => {
    throw new Error("not supported");
  });
  await expect(copyText("x")).resolves.toBe(false);
  expect(leftovers()).toBe(0);
});
