// "Snooze again" in the check-in dialog.
import { SnoozePicker } from "./SnoozePicker";

export function SnoozeAgainMenu({ onCommit }: { onCommit: (minutes: number) => void }) {
  return (
    <SnoozePicker label="Snooze again" onCommit={onCommit}>
      Snooze again
    </SnoozePicker>
  );
}
