// Settings, General: layout, skin, text size, launch at login, the tutorial and updates.
import { useStore } from "../data/store";
import type { Shell } from "../data/settings";
import { SkinPicker } from "../skins/SkinPicker";
import { UpdatesRow } from "../updates/UpdatesRow";
import { RadioChoices, SettingRow, SettingSection, Switch } from "../ui/controls";
import { writeSetting } from "../preferences/settingsWrites";
import { useLaunchAtLogin } from "./useLaunchAtLogin";

const LAYOUTS: ReadonlyArray<{ value: Shell; label: string; note: string; toast: string }> = [
  {
    value: "classic",
    label: "Classic",
    note: "Sidebar, list, and the day on the right. The layout Yoxel shipped with.",
    toast: "Back to the classic layout",
  },
  {
    value: "golden",
    label: "Golden",
    note: "Your brief, your cases and your day down the left; one ranked ladder on the right. Panes are cut on the golden ratio.",
    toast: "Golden layout on",
  },
];

export const TEXT_SIZES = [100, 110, 120, 130, 140] as const;

export function GeneralTab() {
  const shell = useStore((s) => s.settings.shell);
  const uiScale = useStore((s) => s.settings.uiScale);
  const offered = (TEXT_SIZES as readonly number[]).includes(uiScale);
  const launch = useLaunchAtLogin();
  const layout = LAYOUTS.find((l) => l.value === shell) ?? LAYOUTS[0];
  const pickLayout = (next: Shell) => {
    if (next === shell) return;
    writeSetting("shell", next);
    useStore.getState().showToast(LAYOUTS.find((l) => l.value === next)!.toast);
  };

  return (
    <>
      <SettingSection title="Layout" note={layout.note}>
        <RadioChoices label="Layout" value={shell} choices={LAYOUTS} onPick={pickLayout} />
      </SettingSection>
      <SettingSection title="Skin" note="Pick the look. Applies instantly.">
        <SkinPicker />
      </SettingSection>
      <SettingSection>
        <SettingRow title="Text size">
          <select
            className="vl-settings-select"
            aria-label="Text size"
            value={offered ? String(uiScale) : ""}
            onChange={(event) => writeSetting("uiScale", Number(event.target.value))}
          >
            {/* The keyboard zoom reaches sizes not offered here: then no entry shows. */}
            {offered ? null : <option value="" disabled hidden />}
            {TEXT_SIZES.map((size) => (
              <option key={size} value={String(size)}>
                {size}%
              </option>
            ))}
          </select>
        </SettingRow>
        <SettingRow
          title="Launch at login"
          notes={[
            "Registers the current executable - run the installed build, not dev, for the real thing.",
            launch.failed ? "Could not update launch at login." : null,
          ]}
        >
          <Switch checked={launch.enabled} onChange={launch.flip} disabled={launch.busy} />
        </SettingRow>
      </SettingSection>
      <SettingSection>
        <SettingRow title="Walkthrough" notes={["A guided tour of the sidebar, capture row and views."]}>
          <button type="button" className="vl-settings-btn" onClick={() => useStore.getState().setTutorialOpen(true)}>
            Replay tutorial
          </button>
        </SettingRow>
      </SettingSection>
      <SettingSection>
        <UpdatesRow />
      </SettingSection>
    </>
  );
}
