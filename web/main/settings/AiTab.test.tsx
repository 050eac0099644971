// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { makeTask as task } from "../../test/tasks";
import { useStore } from "../data/store";
import { choose, click, openSettings, row, switchIn, typeInto, type SettingsBed } from "./settingsTestBed";

let bed: SettingsBed;
let errors: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(async () => {
  await bed.stop();
  vi.restoreAllMocks();
});

const section = (title: string) =>
  [...document.querySelectorAll(".vl-settings-section")].find((s) => s.querySelector("h2")?.textContent === title)!;
const button = (text: string) => [...document.querySelectorAll<HTMLButtonElement>("button")].find((b) => b.textContent === text)!;

it("says where tasks go, and writes the chat, autofill and model settings", async () => {
  bed = await openSettings("ai");
  expect(section("Where your tasks go").textContent).toBe(
    "Where your tasks goYoxel's AI runs on a model hosted by someone else, the same as any AI assistant you use in a browser. " +
      "Anything it reads leaves your computer. Don't put passwords, card numbers or medical details in a task — and if " +
      "something is already there, right-click it and choose Keep private.",
  );
  expect(section("Where your tasks go").querySelector("strong")!.textContent).toBe("Keep private");
  const model = row("Model").querySelector("select")!;
  expect([...model.options].map((o) => [o.value, o.textContent])).toEqual([
    ["openai/gpt-oss-20b:free", "GPT-OSS 20B (default)"],
    ["nvidia/nemotron-3-super-120b-a12b:free", "Nemotron 3 Super 120B"],
    ["google/gemma-4-31b-it:free", "Gemma 4 31B"],
    ["google/gemma-4-26b-a4b-it:free", "Gemma 4 26B"],
  ]);
  choose(model, "google/gemma-4-31b-it:free");
  const chat = switchIn(row("Chat capture")).getAttribute("aria-checked") === "true";
  click(switchIn(row("Chat capture")));
  click(switchIn(row("Autofill by default")));
  await bed.settle();
  expect(await bed.stored("aiModel")).toBe("google/gemma-4-31b-it:free");
  expect(await bed.stored("chatCapture")).toBe(String(!chat));
  expect(useStore.getState().settings.chatCapture).toBe(!chat);
});

it("lists the filling-in jobs live, and queues a failed one again", async () => {
  bed = await openSettings("ai");
  const list = () => [...section("Pending AI jobs").querySelectorAll("li")].map((li) => li.textContent);
  expect(section("Pending AI jobs").querySelector(".vl-settings-note")!.textContent).toBe("No AI jobs running or failed.");
  act(() =>
    useStore.setState({
      tasks: [task("a", { title: "Plan trip", structuring: "running" }), task("b"), task("c", { title: "Sort receipts", structuring: "failed" })],
    }),
  );
  expect(list()).toEqual(["Plan tripstructuring…", "Sort receiptsfailed — retry"]);
  const enqueue = vi.spyOn(bed.services.structuring, "enqueue").mockReturnValue(true);
  click(button("failed — retry"));
  expect(enqueue).toHaveBeenCalledWith("c");
  act(() => useStore.getState().patchTask("a", { structuring: "none" }));
  expect(list()).toEqual(["Sort receiptsfailed — retry"]);
});

describe("the own key", () => {
  const status = () => section("Your own OpenRouter key").querySelector(".vl-settings-note")!.textContent;
  const field = () => section("Your own OpenRouter key").querySelector<HTMLInputElement>("input")!;

  it("says a key is stored without ever showing it, and stores a new one trimmed", async () => {
    bed = await openSettings("ai");
    expect(status()).toBe("Optional — used when signed out. No key configured.");
    bed.t.bridge.reply("get_api_key", () => "sk-or-secret-old");
    click(document.querySelector('[role="tab"][aria-selected="false"]')!); // away and back: a fresh read
    click([...document.querySelectorAll<HTMLButtonElement>('[role="tab"]')].find((t) => t.textContent === "AI")!);
    await bed.settle();
    expect(status()).toBe("Optional — used when signed out. A key is stored.");
    expect(field().type).toBe("password");
    expect(field().placeholder).toBe("OpenRouter API key");

    const save = () => button("Save");
    typeInto(field(), "   ");
    expect(save().disabled).toBe(true);
    typeInto(field(), "  sk-or-new  ");
    click(save());
    await bed.settle();
    expect(bed.t.bridge.calls.filter((c) => c.cmd === "set_api_key").map((c) => c.args)).toEqual([{ key: "sk-or-new" }]);
    expect(field().value).toBe("");
    expect(section("Your own OpenRouter key").textContent).toContain("Key stored.");
    typeInto(field(), "x");
    expect(section("Your own OpenRouter key").textContent).not.toContain("Key stored.");
    expect(document.body.textContent).not.toMatch(/sk-or/);
  });

  it("keeps its status when storing fails, logging only the failure", async () => {
    bed = await openSettings("ai");
    bed.t.bridge.reply("set_api_key", () => {
      throw "Couldn't access platform secure storage: the keyring is locked";
    });
    typeInto(field(), "sk-or-new");
    click(button("Save"));
    await bed.settle();
    expect(status()).toBe("Optional — used when signed out. No key configured.");
    expect(field().value).toBe("sk-or-new");
    expect(errors.mock.calls.flat().join(" ")).not.toContain("sk-or-new");
    expect(errors).toHaveBeenCalledWith(
      "settings: could not store the key",
      "Couldn't access platform secure storage: the keyring is locked",
    );
  });
});
