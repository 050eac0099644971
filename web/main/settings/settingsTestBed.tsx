// What the settings page's tests share: the page mounted over the SQL test host (with the other
// commands answered by the fake bridge), and the ways a user works its controls.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { migratedTestDatabase, type TestDatabase } from "../../test/sqlDatabase";
import { initialPanelConfigState, PanelConfigStore } from "../data/panelConfigStore";
import { SaveFlash } from "../data/settings";
import { initialMainState, useStore } from "../data/store";
import { createPageServices } from "../assembly";
import { ServicesProvider, type PageServices } from "../services/pageServices";
import { SettingsPage, type SettingsTab } from "./SettingsPage";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface SettingsBed {
  t: TestDatabase;
  /** The page's services, its own. */
  services: PageServices;
  root: Root;
  host: HTMLElement;
  /** The stored value of a settings row, or undefined. */
  stored(key: string): Promise<string | undefined>;
  /** Lets every pending promise and effect run. */
  settle(): Promise<void>;
  stop(): Promise<void>;
}

export async function openSettings(tab: SettingsTab = "general"): Promise<SettingsBed> {
  const t = await migratedTestDatabase();
  useStore.setState({ ...initialMainState(), briefingOpen: false });
  PanelConfigStore.setState({ ...initialPanelConfigState(), loaded: true });
  SaveFlash.setState({ outcome: null, seq: 0 });
  t.bridge.reply("autostart_is_enabled", () => false);
  t.bridge.reply("get_api_key", () => {
    throw "No matching entry found in secure storage";
  });
  document.body.innerHTML = '<div id="root"></div>';
  const host = document.getElementById("root")!;
  const root = createRoot(host);
  const services = createPageServices();
  await act(async () =>
    root.render(
      <ServicesProvider services={services}>
        <SettingsPage />
      </ServicesProvider>,
    ),
  );
  const settle = () => act(async () => {});
  if (tab !== "general") {
    click(tabButton(tab));
    await settle();
  }
  return {
    t,
    services,
    root,
    host,
    async stored(key) {
      return (await t.handle.select<{ value: string }>("SELECT value FROM settings WHERE key = $1", [key]))[0]?.value;
    },
    settle,
    async stop() {
      act(() => root.unmount());
      await t.stop();
    },
  };
}

const LABELS: Record<SettingsTab, string> = {
  general: "General",
  briefing: "Briefing",
  ai: "AI",
  account: "Account & Sync",
  advanced: "Advanced",
};

export const tabButton = (tab: SettingsTab) =>
  [...document.querySelectorAll<HTMLButtonElement>('[role="tab"]')].find((b) => b.textContent === LABELS[tab])!;

export function click(element: Element): void {
  act(() => (element as HTMLElement).click());
}

/** The settings row titled `title`. */
export function row(title: string): HTMLElement {
  const found = [...document.querySelectorAll<HTMLElement>(".vl-settings-row")].find(
    (r) => r.querySelector(".vl-settings-row-title")?.textContent === title,
  );
  if (!found) throw new Error(`no row "${title}"`);
  return found;
}

export const notesOf = (element: Element) => [...element.querySelectorAll(".vl-settings-note")].map((n) => n.textContent);

export const switchIn = (element: Element) => element.querySelector<HTMLButtonElement>('[role="switch"]')!;

/** Picks `value` in a drop-down, as the user does. */
export function choose(select: HTMLSelectElement, value: string): void {
  act(() => {
    select.value = value;
    select.dispatchEvent(new Event("change", { bubbles: true }));
  });
}

/** Types `text` as the whole content of a field, as the user does. */
export function typeInto(input: HTMLInputElement, text: string): void {
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}
