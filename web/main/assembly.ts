// The page's services, built once by the page's start (as the program's own assembly builds its
// parts) and handed down from there; a test builds its own, replacing the services it fakes.
import { createPageAiClient } from "./ai/aiService";
import { createCalendarLoad } from "./calendar/calendarActions";
import { createPanelCaptures } from "./capture/panelCapture";
import { createSortReplies } from "./capture/sortReplies";
import { createStructuringJobs } from "./capture/structuringJobs";
import { createAssistant, pageAssistantDeps } from "./chat/assistant";
import { createListsLoad } from "./data/lists";
import { createGlobalHotkeys } from "./hotkeys/globalHotkeys";
import { createLaunchDuties } from "./lifecycle/launchOnce";
import { createLoginSummon } from "./panel/loginSummon";
import { createPanelControl } from "./panel/panelControl";
import { createReminders } from "./reminders/reminders";
import type { PageServices } from "./services/pageServices";
import { createShownDestinations } from "./shell/DestinationEntrance";
import { createSyncEngine } from "./sync/engine";
import { createHostedClient } from "./sync/hostedClient";
import { createTelemetry } from "./telemetry/telemetry";

export function createPageServices(replacements: Partial<PageServices> = {}): PageServices {
  const panelControl = replacements.panelControl ?? createPanelControl();
  // The hosted client is the AI paths' sign-in; the engine syncs through it.
  const hosted = replacements.hosted ?? createHostedClient();
  const ai = replacements.ai ?? createPageAiClient(hosted);
  const sortReplies = replacements.sortReplies ?? createSortReplies();
  const telemetry = replacements.telemetry ?? createTelemetry();
  return {
    telemetry,
    launchDuties: replacements.launchDuties ?? createLaunchDuties(),
    hosted,
    sync: replacements.sync ?? createSyncEngine(hosted),
    ai,
    sortReplies,
    panelControl,
    loginSummon: replacements.loginSummon ?? createLoginSummon(panelControl),
    hotkeys: replacements.hotkeys ?? createGlobalHotkeys(panelControl),
    lists: replacements.lists ?? createListsLoad(),
    calendar: replacements.calendar ?? createCalendarLoad(),
    shownDestinations: replacements.shownDestinations ?? createShownDestinations(),
    reminders: replacements.reminders ?? createReminders(),
    structuring: replacements.structuring ?? createStructuringJobs(ai, sortReplies, telemetry),
    panelCaptures: replacements.panelCaptures ?? createPanelCaptures(ai, telemetry),
    assistant: replacements.assistant ?? createAssistant(pageAssistantDeps(hosted)),
  };
}
