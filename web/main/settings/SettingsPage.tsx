// The settings destination: five tabs of settings, each change applied at once, and the line that
// says whether it was stored.
import { useState, type ReactNode } from "react";
import { SyncSection } from "../sync/SyncSection";
import { AdvancedTab } from "./AdvancedTab";
import { AiTab } from "./AiTab";
import { BriefingTab } from "./BriefingTab";
import { GeneralTab } from "./GeneralTab";
import { SaveFlashLine } from "./SaveFlashLine";
import "../ui/button.css";
import "../ui/surface.css";
import "./settings.css";

export type SettingsTab = "general" | "briefing" | "ai" | "account" | "advanced";

const TABS: ReadonlyArray<{ id: SettingsTab; label: string }> = [
  { id: "general", label: "General" },
  { id: "briefing", label: "Briefing" },
  { id: "ai", label: "AI" },
  { id: "account", label: "Account & Sync" },
  { id: "advanced", label: "Advanced" },
];

const CONTENT: Record<SettingsTab, () => ReactNode> = {
  general: () => <GeneralTab />,
  briefing: () => <BriefingTab />,
  ai: () => <AiTab />,
  account: () => <SyncSection />,
  advanced: () => <AdvancedTab />,
};

export function SettingsPage() {
  const [tab, setTab] = useState<SettingsTab>("general");
  return (
    <div className="vl-settings">
      <header className="vl-settings-head vl-entrance" style={{ animationDelay: "0ms" }}>
        <h1 className="vl-greeting">Settings.</h1>
        <p className="vl-settings-lede">Quiet defaults for the briefing.</p>
      </header>
      <div role="tablist" aria-label="Settings section" className="vl-settings-tabs vl-entrance" style={{ animationDelay: "45ms" }}>
        {TABS.map((t) => (
          <button
            key={t.id}
            type="button"
            role="tab"
            id={`vl-settings-tab-${t.id}`}
            aria-selected={t.id === tab}
            aria-controls="vl-settings-panel"
            className={`vl-pill vl-settings-tab${t.id === tab ? " is-active" : ""}`}
            onClick={() => setTab(t.id)}
          >
            {t.label}
          </button>
        ))}
      </div>
      {/* Rebuilt, and entering again, whenever the tab changes. */}
      <div
        key={tab}
        id="vl-settings-panel"
        role="tabpanel"
        aria-labelledby={`vl-settings-tab-${tab}`}
        className="vl-settings-stack vl-entrance"
        style={{ animationDelay: "30ms" }}
      >
        {CONTENT[tab]()}
      </div>
      <SaveFlashLine />
    </div>
  );
}
