// Settings, Advanced: when unaccepted suggestions are archived, and the matrix view.
import { useStore } from "../data/store";
import { SettingRow, SettingSection, Switch } from "../ui/controls";
import { writeSetting } from "../preferences/settingsWrites";

/** A whole number above 0 from the field's text, or null (nothing is written then). */
export function archiveDaysOf(text: string): number | null {
  if (!/^\s*\d+\s*$/.test(text)) return null;
  const days = Number(text);
  return Number.isSafeInteger(days) && days > 0 ? days : null;
}

export function AdvancedTab() {
  const days = useStore((s) => s.settings.pendingArchiveDays);
  const matrix = useStore((s) => s.settings.matrixEnabled);
  return (
    <SettingSection>
      <SettingRow
        title="Archive pending after (days)"
        notes={["Recently-Added suggestions you never accept are archived (kept, restorable) after this many days."]}
      >
        <input
          type="number"
          className="vl-settings-input vl-settings-number"
          aria-label="Archive pending after (days)"
          min={1}
          max={365}
          defaultValue={days}
          onChange={(event) => {
            const next = archiveDaysOf(event.target.value);
            if (next !== null) writeSetting("pendingArchiveDays", next);
          }}
        />
      </SettingRow>
      <SettingRow title="Matrix (beta)" notes={["The Eisenhower 2×2. Parked while we rethink it."]}>
        <Switch checked={matrix} onChange={(on) => writeSetting("matrixEnabled", on)} />
      </SettingRow>
    </SettingSection>
  );
}
