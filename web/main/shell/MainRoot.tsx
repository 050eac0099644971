// The root of the main window's interface. Until the classic shell (sidebar, tabs, content area)
// is built this is its smallest form: the placeholder content, the Brief over it while it is open,
// the check-in dialog, and the once-per-launch duties (the reminder loop).
import { useCallback, useEffect, useState } from "react";
import type { Task } from "../data/records";
import { useStore } from "../data/store";
import { MainPlaceholder } from "../MainPlaceholder";
import { CheckinOverlay } from "../reminders/CheckinOverlay";
import { startReminders } from "../reminders/reminders";
import { BriefScreen } from "../brief/BriefScreen";

export function MainRoot({ panelReady }: { panelReady: boolean }) {
  const briefingOpen = useStore((s) => s.briefingOpen);
  const [checkins, setCheckins] = useState<Task[]>([]);

  useEffect(() => startReminders((tasks) => setCheckins((queue) => [...queue, ...tasks])), []);
  const advance = useCallback(() => setCheckins((queue) => queue.slice(1)), []);

  return (
    <>
      <MainPlaceholder panelReady={panelReady} />
      {briefingOpen ? <BriefScreen /> : null}
      <CheckinOverlay queue={checkins} advance={advance} />
    </>
  );
}
