// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, removeFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { Update } from "../../platform/updater";
import { checkForUpdate, installUpdate } from "./updates";
import { UpdatePill } from "./UpdatePill";
import { useUpdateRow, type UpdateRow } from "./useUpdateRow";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const FOUND = { rid: 7, version: "0.8.1", currentVersion: "0.8.0", date: null, body: "Fixes." };
const CHECK = "plugin:updater|check";
const INSTALL = "plugin:updater|download_and_install";
const RESTART = "plugin:process|restart";

let bridge: FakeBridge;
let root: Root;
let host: HTMLElement;
let errors: ReturnType<typeof vi.spyOn>;

/** A reply the test settles by hand. */
function held() {
  let settle!: { resolve: (v: unknown) => void; reject: (e: unknown) => void };
  const promise = new Promise((resolve, reject) => (settle = { resolve, reject }));
  return { reply: () => promise, ...settle };
}

beforeEach(() => {
  bridge = installFakeBridge();
  document.body.innerHTML = '<div id="root"></div>';
  host = document.getElementById("root")!;
  root = createRoot(host);
  errors = vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  act(() => root.unmount());
  removeFakeBridge();
  errors.mockRestore();
});

const commands = () => bridge.calls.map((c) => c.cmd);
const settle = () => act(async () => {});

describe("check and install", () => {
  it("answers the update the service found, null for nothing newer, and null after a logged failure", async () => {
    bridge.reply(CHECK, () => FOUND);
    const update = await checkForUpdate();
    expect(update).toBeInstanceOf(Update);
    expect(update).toMatchObject({ rid: 7, version: "0.8.1", currentVersion: "0.8.0", date: undefined, body: "Fixes." });
    expect(bridge.calls).toEqual([{ cmd: CHECK, args: {} }]);

    bridge.reply(CHECK, () => null);
    expect(await checkForUpdate()).toBeNull();
    expect(errors).not.toHaveBeenCalled();

    bridge.reply(CHECK, () => {
      throw "the update server answered HTTP 500";
    });
    expect(await checkForUpdate()).toBeNull();
    expect(errors).toHaveBeenCalledWith("update check failed", "the update server answered HTTP 500");
  });

  it("installs the update by its id, then restarts; a failed install restarts nothing", async () => {
    const update = new Update(FOUND);
    await installUpdate(update);
    expect(bridge.calls).toEqual([
      { cmd: INSTALL, args: { rid: 7 } },
      { cmd: RESTART, args: {} },
    ]);
    bridge.calls.length = 0;
    bridge.reply(INSTALL, () => {
      throw "the update package does not match its signature";
    });
    await expect(installUpdate(update)).rejects.toBe("the update package does not match its signature");
    expect(commands()).toEqual([INSTALL]);
  });
});

describe("the pill", () => {
  const pill = (update: Update, onDismiss = () => {}) => act(() => root.render(<UpdatePill update={update} onDismiss={onDismiss} />));
  const buttons = () => [...host.querySelectorAll("button")];

  it("names the version when the update has one", () => {
    pill(new Update(FOUND));
    const status = host.querySelector(".vl-update-pill")!;
    expect(status.getAttribute("role")).toBe("status");
    expect(host.querySelector(".vl-update-pill-text")!.textContent).toBe("Update ready · 0.8.1");
    expect(buttons().map((b) => [b.textContent, b.getAttribute("aria-label")])).toEqual([
      ["Install & restart ↻", null],
      ["×", "Dismiss update"],
    ]);
    pill(new Update({ ...FOUND, version: "" }));
    expect(host.querySelector(".vl-update-pill-text")!.textContent).toBe("Update ready");
  });

  it("starts one install however often it is pressed, and offers it again after a failure", async () => {
    const install = held();
    bridge.reply(INSTALL, install.reply);
    pill(new Update(FOUND));
    const [installButton, dismiss] = buttons();
    act(() => {
      installButton.click();
      installButton.click();
    });
    expect(commands()).toEqual([INSTALL]);
    expect(installButton.textContent).toBe("Updating…");
    expect(installButton.disabled && dismiss.disabled).toBe(true);

    await act(async () => install.reject("could not download the update: timed out"));
    expect(errors).toHaveBeenCalledWith("update install failed", "could not download the update: timed out");
    expect(installButton.textContent).toBe("Install & restart ↻");
    expect(installButton.disabled || dismiss.disabled).toBe(false);
    expect(commands()).toEqual([INSTALL]);
  });

  it("dismissing hands the decision to its owner", () => {
    const onDismiss = vi.fn();
    pill(new Update(FOUND), onDismiss);
    act(() => buttons()[1].click());
    expect(onDismiss).toHaveBeenCalledTimes(1);
    expect(commands()).toEqual([]);
  });
});

describe("the settings row", () => {
  let row: UpdateRow;
  function Probe() {
    row = useUpdateRow();
    return null;
  }
  const seen = () => [row.state.kind, row.note, row.action, row.busy];

  it("goes from a check to the install, ignoring presses while busy", async () => {
    const checking = held();
    bridge.reply(CHECK, checking.reply);
    act(() => root.render(<Probe />));
    expect(seen()).toEqual(["idle", "Yoxel updates itself in the background.", "check", false]);
    act(() => {
      row.press();
      row.press();
    });
    expect(seen()).toEqual(["checking", "Checking…", "check", true]);
    await act(async () => checking.resolve(FOUND));
    expect(seen()).toEqual(["found", "Update available — 0.8.1.", "install", false]);

    const install = held();
    bridge.reply(INSTALL, install.reply);
    act(() => {
      row.press();
      row.press();
    });
    expect(seen()).toEqual(["installing", "Downloading and installing…", "check", true]);
    await act(async () => install.reject("an update is already being installed"));
    expect(seen()).toEqual(["found", "Update available — 0.8.1.", "install", false]);
    expect(commands()).toEqual([CHECK, INSTALL]);
  });

  it("tells nothing newer from a failed check, and a version-less update says only that it is there", async () => {
    act(() => root.render(<Probe />));
    const outcomes: Array<[() => unknown, string]> = [
      [() => null, "You're up to date."],
      [
        () => {
          throw "could not reach the update server: Connection refused";
        },
        "Could not check for updates.",
      ],
      [() => ({ ...FOUND, version: "" }), "Update available."],
    ];
    for (const [reply, note] of outcomes) {
      bridge.reply(CHECK, reply);
      act(() => row.press());
      await settle();
      expect(row.note).toBe(note);
      expect(row.busy).toBe(false);
      if (row.state.kind === "found") break;
      expect(row.action).toBe("check");
    }
  });
});
