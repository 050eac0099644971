// "Snooze" in the task settings dialog: sends the task away as a check-in.
import type { Task } from "../data/records";
import { SnoozePicker } from "../reminders/SnoozePicker";
import { snoozeTask } from "./taskActions";
import { useServices } from "../services/pageServices";

export function SnoozeMenu({ task }: { task: Task }) {
  const { telemetry } = useServices();
  return (
    <SnoozePicker label="Snooze / check-in" onCommit={(minutes) => void snoozeTask(task.id, minutes, telemetry)}>
      Snooze
    </SnoozePicker>
  );
}
