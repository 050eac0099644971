// The settings page's "Updates" row.
import { SettingRow } from "../ui/controls";
import { useUpdateRow } from "./useUpdateRow";

export function UpdatesRow() {
  const row = useUpdateRow();
  return (
    <SettingRow title="Updates" notes={[row.note]}>
      <button
        type="button"
        className={`vl-settings-btn${row.action === "install" ? " is-primary" : ""}`}
        onClick={row.press}
        disabled={row.busy}
      >
        {row.action === "install" ? "Install & restart" : "Check for updates"}
      </button>
    </SettingRow>
  );
}
