// Settings, Briefing: what the brief shows, the wallpaper overlay, and the floating panel.
import { PanelConfigStore, type PanelConfig } from "../data/panelConfigStore";
import { useStore } from "../data/store";
import { ShortcutEditor } from "../hotkeys/ShortcutEditor";
import { summonPanelAtLogin } from "../panel/panelControl";
import { RadioChoices, SettingRow, SettingSection, Switch } from "../ui/controls";
import { writePanelConfig, writeSetting, writeWallpaperOverlay } from "../preferences/settingsWrites";

const BRIEF_SIZES = Array.from({ length: 10 }, (_, i) => i + 1);

const RESTING: ReadonlyArray<{ value: PanelConfig["rest"]; label: string }> = [
  { value: "hidden", label: "Hidden" },
  { value: "pill", label: "A small dot" },
];

const ACTIONS: ReadonlyArray<{ value: PanelConfig["actions"][number]; label: string }> = [
  { value: "tick", label: "Tick off" },
  { value: "snooze", label: "Snooze" },
  { value: "begin", label: "Begin" },
  { value: "note", label: "Note" },
];

/** The actions after pressing `action`: off if it was on (unless it is the last one), else on at the end. */
export function toggledActions(actions: readonly PanelConfig["actions"][number][], action: PanelConfig["actions"][number]) {
  if (!actions.includes(action)) return [...actions, action];
  if (actions.length === 1) return [...actions];
  return actions.filter((a) => a !== action);
}

export function BriefingTab() {
  const settings = useStore((s) => s.settings);
  const panel = PanelConfigStore((s) => s.config);
  const rejected = PanelConfigStore((s) => s.rejectedHotkeys);
  const off = !panel.enabled;
  const showPanel = async () => {
    if (!(await summonPanelAtLogin()))
      useStore.getState().showToast("Not now — your desktop is showing something full-screen, or in a quiet mode.");
  };
  const bool = (key: "briefShowNotes" | "briefAutoClose" | "showSnoozedInBriefing" | "marksFollowPriority" | "autoAiRanking") => (
    <Switch checked={settings[key]} onChange={(on) => writeSetting(key, on)} />
  );

  return (
    <SettingSection>
      <SettingRow
        title="Items in the brief"
        notes={[
          "How many tasks the floating panel and the Brief screen show. Anything you add to the brief yourself comes first — pin this many and Yoxel chooses nothing. The rest of the day is one click away, in the app.",
        ]}
      >
        <select
          className="vl-settings-select"
          aria-label="Items in the brief"
          value={String(settings.briefMax)}
          onChange={(event) => writeSetting("briefMax", Number(event.target.value))}
        >
          {BRIEF_SIZES.map((n) => (
            <option key={n} value={String(n)}>
              {n === 1 ? "1 item" : `${n} items`}
            </option>
          ))}
        </select>
      </SettingRow>
      <SettingRow
        title="Show notes in the brief"
        notes={[
          "Off keeps the brief to the task itself. On adds a line of its note, on the Brief screen. The floating panel never shows notes — every row there is one line, so the window can be exactly the size of what it paints.",
        ]}
      >
        {bool("briefShowNotes")}
      </SettingRow>
      <SettingRow
        title="Close the Brief screen on its own"
        notes={[
          "The full-window Brief fades away after 21 seconds; touching it cancels that. The floating panel does not use a timer — it closes when you stop pointing at it.",
        ]}
      >
        {bool("briefAutoClose")}
      </SettingRow>
      <SettingRow title="Wallpaper overlay" notes={["Applies on next briefing refresh"]}>
        <Switch checked={settings.wallpaperOverlay} onChange={writeWallpaperOverlay} />
      </SettingRow>
      <SettingRow title="Show snoozed in briefing">{bool("showSnoozedInBriefing")}</SettingRow>
      <SettingRow
        title="Marks follow priority"
        notes={["Exclamation marks display from priority and setting a mark adjusts priority"]}
      >
        {bool("marksFollowPriority")}
      </SettingRow>
      <SettingRow
        title="Auto AI ranking"
        notes={[
          "Tasks you haven't dragged keep re-ranking by AI priority; dragged tasks stay where you put them. Off = pure manual order (\"sort by rank\" any time)",
        ]}
      >
        {bool("autoAiRanking")}
      </SettingRow>

      <SettingRow
        title="Floating panel"
        notes={[
          "Your brief as a small window that floats over whatever you are doing, without taking your text cursor.",
          off ? (
            <span className="is-warn">Switched off. The shortcut and "Show panel" below do nothing until you turn this back on.</span>
          ) : null,
        ]}
      >
        <Switch checked={panel.enabled} onChange={(enabled) => writePanelConfig({ enabled })} />
      </SettingRow>
      <SettingRow
        title="Show it when you log in"
        notes={["Off means it waits for the shortcut. It stays quiet during full-screen video, games and presentations either way."]}
      >
        <Switch checked={panel.onLogin} onChange={(onLogin) => writePanelConfig({ onLogin })} disabled={off} />
      </SettingRow>
      <SettingRow
        title="Speak your notes"
        notes={[
          "Adds a microphone to the panel, and gives the shortcut two more meanings: double-tap it to start dictating, or hold it and talk. Everything is transcribed on this machine — nothing you say is sent anywhere. The voice model downloads the first time you use it.",
          panel.dictation && panel.enabled
            ? "Because a double-tap has to be told apart from a single one, this adds a third of a second before the shortcut opens the panel. Turn it off and the panel opens the instant you press."
            : null,
        ]}
      >
        <Switch checked={panel.dictation} onChange={(dictation) => writePanelConfig({ dictation })} disabled={off} />
      </SettingRow>
      <SettingRow title="Shortcut">
        <ShortcutEditor hotkeys={panel.hotkeys} rejected={rejected} onChange={(hotkeys) => writePanelConfig({ hotkeys })} />
      </SettingRow>
      <SettingRow
        title="When you are not using it"
        notes={[
          "A small dot sits at the edge of the screen; point at it and it opens into its buttons. Hidden means nothing is there until you press the shortcut. Drag it anywhere — it clings to the nearest edge.",
        ]}
      >
        <RadioChoices label="Resting state" value={panel.rest} choices={RESTING} onPick={(rest) => writePanelConfig({ rest })} />
      </SettingRow>
      <SettingRow title="What the panel can do" notes={["Keep it to what you actually use at a glance."]}>
        <div role="group" aria-label="Panel actions" className="vl-settings-choices">
          {ACTIONS.map((action) => {
            const on = panel.actions.includes(action.value);
            return (
              <button
                key={action.value}
                type="button"
                aria-pressed={on}
                className={`vl-settings-choice${on ? " is-on" : ""}`}
                onClick={() => {
                  const current = PanelConfigStore.getState().config.actions;
                  const next = toggledActions(current, action.value);
                  if (next.length !== current.length) writePanelConfig({ actions: next });
                }}
              >
                {action.label}
              </button>
            );
          })}
        </div>
      </SettingRow>
      <SettingRow
        title="Resize the note pad"
        notes={[
          "Puts two arrows in the pad's toolbar that step it through three sizes. Off, it stays small — some people would rather nothing resized a window under the pointer.",
        ]}
      >
        <Switch checked={panel.noteResize} onChange={(noteResize) => writePanelConfig({ noteResize })} disabled={off} />
      </SettingRow>
      <SettingRow
        title="Show it now"
        notes={[
          "Opens the panel where it is currently anchored, so you can see the effect of these settings without waiting for the shortcut.",
        ]}
      >
        <button type="button" className="vl-settings-btn" onClick={() => void showPanel()} disabled={off}>
          Show panel
        </button>
      </SettingRow>
    </SettingSection>
  );
}
