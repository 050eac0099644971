// @vitest-environment jsdom
// The Sync section in a page, signing in against the service stand-in (its tables in PostgreSQL)
// on the program's SQL service: its views, texts, questions and busy state.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { until } from "../../test/aiTestBed";
import { EMAIL, PASSWORD, remoteTask, syncTestBed } from "../../test/syncTestBed";
import { saveTask } from "../data/repositories/tasks";
import { useStore, type SyncInfo } from "../data/store";
import { makeTask } from "../tasks/makeTask";
import { ServicesProvider } from "../services/pageServices";
import { signOutAndTurnOff } from "./account";
import { SESSION_LOST } from "./serviceErrors";
import { syncStatusLine } from "./statusLine";
import { SUPPORT_EMAIL, SYNC_TEXTS, SyncSection } from "./SyncSection";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const bed = syncTestBed();
let root: Root;
let host: HTMLElement;

beforeEach(() => {
  document.body.innerHTML = '<div id="root"></div>';
  host = document.getElementById("root")!;
  vi.spyOn(console, "warn").mockImplementation(() => {});
  // Answers of the network land outside act(); React says so on the console.
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  act(() => root.unmount());
  vi.restoreAllMocks();
});

async function show(): Promise<void> {
  root = createRoot(host);
  await act(async () =>
    root.render(
      <ServicesProvider services={bed.services}>
        <SyncSection />
      </ServicesProvider>,
    ),
  );
}
const buttons = () => [...host.querySelectorAll("button")];
const labels = () => buttons().map((b) => b.textContent);
const button = (label: string) => {
  const found = buttons().find((b) => b.textContent === label);
  if (!found) throw new Error(`no button ${label} among ${labels().join(", ")}`);
  return found;
};
const text = (css: string) => host.querySelector(css)?.textContent ?? null;
const message = () => text(".vl-sync-message");
const idle = () => !buttons().some((b) => b.disabled && !["Email me a code", "Verify", "Sign in", "Create account"].includes(b.textContent!));
async function click(label: string): Promise<void> {
  await act(async () => button(label).click());
  await until(idle, `the section after ${label}`);
  await act(async () => {});
}
function type(label: string, value: string): void {
  const input = [...host.querySelectorAll("label")].find((l) => l.firstChild?.textContent === label)!.querySelector("input")!;
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  act(() => {
    setValue.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}
const events = async () =>
  (await bed.local("SELECT name FROM telemetry_outbox ORDER BY queued_at, rowid")).map((r) => r.name).filter((n) => n !== "first_open" && n !== "app_open");
const onView = () => until(() => text(".vl-sync-status")?.startsWith("Synced. Last sync ") ?? false, "the on view");

describe("signing in", () => {
  it("by an e-mailed code: set up, the address, the code, then synced", async () => {
    await show();
    expect(text("h2")).toBe("Sync");
    expect(text(".vl-sync-note")).toBe(SYNC_TEXTS.off);
    await click("Set up sync");
    expect(text(".vl-sync-host")).toBe(`Signing in to: 127.0.0.1:${bed.standin.port}`);
    expect(host.querySelector("input[type=email]")?.getAttribute("placeholder")).toBe("you@example.com");
    expect(button("Email me a code").disabled).toBe(true);
    type("Email", ` ${EMAIL} `);
    await click("Email me a code");
    expect(message()).toBe(SYNC_TEXTS.emailSent);
    expect(host.querySelector("input[inputmode=numeric]")?.getAttribute("placeholder")).toBe("6-digit code from the email");
    expect(button("Verify").disabled).toBe(true);

    type("One-time code", "000000");
    await click("Verify");
    expect(message()).toBe("Token has expired or is invalid");
    type("One-time code", ` ${await bed.standin.otp(EMAIL)} `);
    await click("Verify");
    await onView();
    expect(labels()).toEqual(["Sync now", "Sign out & turn off"]);
    expect(await events()).toEqual(["sign_in", "sync_enabled"]);
    expect(message()).toBeNull();
  });

  it("by password: both modes, the forgotten-password note, a refused password", async () => {
    await bed.standin.accountUser(EMAIL, PASSWORD);
    await show();
    await click("Set up sync");
    await click("Use a password instead");
    expect(labels()).toEqual(["Sign in", "Create account", "Forgot password"]);
    type("Email", EMAIL);
    expect(button("Sign in").disabled).toBe(true);
    await click("Forgot password");
    expect(message()).toBe(`Password reset by email isn't available yet. Write to ${SUPPORT_EMAIL}, or create a new account.`);

    await click("Create account");
    expect(labels()).toEqual(["Create account", "I have an account", "Forgot password"]);
    await click("I have an account");
    type("Password", "wrong");
    await click("Sign in");
    expect(message()).toBe("Email or password doesn't match.");
    expect(labels()).toContain("Forgot password");

    type("Email", "new@example.test");
    type("Password", "long enough");
    await click("Create account");
    await click("Create account");
    await onView();
    expect(await events()).toEqual(["account_created", "sync_enabled"]);
  });
});

describe("the questions", () => {
  async function signInByPassword(email = EMAIL): Promise<void> {
    await bed.standin.accountUser(email, PASSWORD);
    await show();
    await click("Set up sync");
    await click("Use a password instead");
    type("Email", email);
    type("Password", PASSWORD);
    await click("Sign in");
  }
  const dialog = () => host.querySelector<HTMLElement>(".vl-sync-dialog-backdrop > .vl-sync-dialog[role=dialog][aria-modal=true]");
  const title = () => document.getElementById(dialog()!.getAttribute("aria-labelledby")!)?.textContent;

  it("asks whether to upload local tasks, with the focus on uploading", async () => {
    await saveTask(makeTask("mine", "tasks"));
    await signInByPassword();
    expect(title()).toBe("Upload existing tasks?");
    expect(text(".vl-sync-dialog p")).toBe("This device has 1 local task. Upload them to this account, or keep them local only?");
    expect(document.activeElement?.textContent).toBe("Upload to this account");
    await click("Keep local only");
    await onView();
    expect(dialog()).toBeNull();
    expect(await bed.serverRows("task")).toEqual([]);
  });

  it("asks to merge when both sides have tasks; a failed backup keeps the question and every task", async () => {
    await saveTask(makeTask("one", "tasks"));
    await saveTask(makeTask("two", "tasks"));
    const other = await bed.otherDevice();
    await other.upsert("task", remoteTask("r1"));
    await signInByPassword();
    expect(title()).toBe("Both sides have tasks");
    expect(text(".vl-sync-dialog p")).toBe(
      "This device has 2 local tasks; your account already holds 1. Merge them in, or start this device fresh from your account?",
    );
    expect(document.activeElement?.textContent).toBe("Merge them in");

    bed.backup = () => {
      throw "Permission denied (os error 13)";
    };
    await click("Start fresh (local backed up)");
    expect(message()).toBe("Permission denied (os error 13)");
    expect(title()).toBe("Both sides have tasks");
    expect(await bed.local("SELECT title FROM task ORDER BY title")).toEqual([{ title: "one" }, { title: "two" }]);

    await click("Merge them in");
    await onView();
    expect((await bed.serverRows("task", "title")).map((r) => r.title)).toEqual(["Task r1", "one", "two"]);
  });

  it("on a device of another account, Escape keeps the data and cancels the sign-in", async () => {
    await saveTask(makeTask("first account's", "tasks"));
    await bed.connect("local-upload");
    await signOutAndTurnOff(bed.services.sync);
    await signInByPassword("grace@example.test");
    expect(title()).toBe("This device belongs to another account");
    expect(document.activeElement?.textContent).toBe("Keep local and cancel");
    await act(async () => {
      document.activeElement!.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    });
    await until(() => text(".vl-sync-note") !== null, "the off view");
    expect(message()).toBe(SYNC_TEXTS.cancelled);
    expect(await bed.local("SELECT title FROM task")).toEqual([{ title: "first account's" }]);
  });
});

describe("while on", () => {
  it("holds every button while a run is under way, then signs out", async () => {
    await bed.connect();
    await show();
    await onView();
    await bed.standin.account({ holdRest: 1 });
    await act(async () => button("Sync now").click());
    await until(async () => (await bed.standin.held()) === 1, "the held run");
    expect(buttons().every((b) => b.disabled)).toBe(true);
    expect(text(".vl-sync-status")).toMatch(/^Syncing… Last sync /);
    await bed.standin.release();
    await until(() => buttons().every((b) => !b.disabled), "the run to end");

    await click("Sign out & turn off");
    expect(text(".vl-sync-note")).toBe(SYNC_TEXTS.off);
    expect(message()).toBe(SYNC_TEXTS.signedOut);
    expect(useStore.getState().sync.syncStatus).toBe("disabled");
  });

  it("turns off, saying why, when sync ends for a lost sign-in; signing in again reconnects", async () => {
    await bed.connect();
    await show();
    await onView();
    bed.expireSignIn();
    await bed.standin.failAuth("refresh", { status: 400, error_code: "refresh_token_not_found", msg: "Invalid Refresh Token: Refresh Token Not Found" });
    await click("Sync now");
    expect(text(".vl-sync-note")).toBe(SYNC_TEXTS.off);
    expect(message()).toBe(SESSION_LOST);

    await click("Set up sync");
    await click("Use a password instead");
    type("Email", EMAIL);
    type("Password", PASSWORD);
    await click("Sign in");
    await onView();
    expect(message()).toBeNull();
  });

  it.each<[string, SyncInfo, string]>([
    ["synced", { syncStatus: "idle", lastSyncAt: "2026-03-01T09:30:00.000Z", lostChanges: 0 }, "Synced. Last sync T."],
    ["synced with one loss", { syncStatus: "idle", lastSyncAt: "2026-03-01T09:30:00.000Z", lostChanges: 1 }, "Synced. 1 change could not be synced. Last sync T."],
    ["synced with losses", { syncStatus: "idle", lastSyncAt: "2026-03-01T09:30:00.000Z", lostChanges: 3 }, "Synced. 3 changes could not be synced. Last sync T."],
    ["syncing before any run", { syncStatus: "syncing" }, "Syncing…"],
    ["offline", { syncStatus: "offline", lastSyncAt: "2026-03-01T09:30:00.000Z" }, "Offline — changes are queued and will sync when back online. Last sync T."],
    ["failed", { syncStatus: "error", syncError: "push task: denied" }, "Sync error: push task: denied"],
    ["failed without a text", { syncStatus: "error", syncError: null }, "Sync error: unknown"],
    ["starting", { syncStatus: "disabled" }, "Starting…"],
  ])("status line: %s", (_, sync, expected) => {
    expect(syncStatusLine(sync, () => "T")).toBe(expected);
  });
});
