// The root of the main window's interface. Until the classic shell (sidebar, tabs, content area)
// is built this is its smallest form: the placeholder content, the Brief over it while it is open,
// the check-in dialog, the toast as a status line, and the once-per-launch duties (the reminder
// loop, the panel bridge with the login summon, the global hotkeys). Until the Settings page (its
// Account & Sync tab) exists, the Sync section stands here too.
import { useCallback, useEffect, useState } from "react";
import type { Task } from "../data/records";
import { useStore } from "../data/store";
import { ChatDock } from "../chat/ChatDock";
import { MainPlaceholder } from "../MainPlaceholder";
import { useGlobalHotkeys } from "../hotkeys/useGlobalHotkeys";
import { usePanelBridge } from "../panel/usePanelBridge";
import { CheckinOverlay } from "../reminders/CheckinOverlay";
import { ToastStatusLine } from "../ToastStatusLine";
import { startReminders } from "../reminders/reminders";
import { SyncSection } from "../sync/SyncSection";
import { BriefScreen } from "./BriefScreen";

export function MainRoot({ panelReady }: { panelReady: boolean }) {
  const briefingOpen = useStore((s) => s.briefingOpen);
  // Interim: until the shell's Chat tab exists, the chat of the selected case stands beside the
  // placeholder whenever the chat is switched on. The Chat tab takes this over.
  const chatCaseId = useStore((s) => (s.settings.chatCapture && s.selection.kind === "case" ? (s.selection.id ?? null) : null));
  const [checkins, setCheckins] = useState<Task[]>([]);

  useEffect(() => startReminders((tasks) => setCheckins((queue) => [...queue, ...tasks])), []);
  const advance = useCallback(() => setCheckins((queue) => queue.slice(1)), []);
  usePanelBridge();
  useGlobalHotkeys();

  return (
    <>
      <MainPlaceholder panelReady={panelReady} />
      <aside className="vl-sync-interim">
        <SyncSection />
      </aside>
      {chatCaseId ? (
        <aside className="vl-chat-interim">
          <ChatDock caseId={chatCaseId} pane />
        </aside>
      ) : null}
      {briefingOpen ? <BriefScreen /> : null}
      <CheckinOverlay queue={checkins} advance={advance} />
      <ToastStatusLine />
    </>
  );
}
