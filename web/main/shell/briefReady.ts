// The desktop notification that the brief is ready, once per launch (also with nothing in it, and
// also when the main window starts hidden).
import { sendNotification } from "../../platform/notification";
import { NOTIFICATION_TITLE, type Reminders } from "../reminders/reminders";
import type { LaunchDuties } from "../lifecycle/launchOnce";

/** "Your briefing is ready - {count} tasks." (the word stays "tasks" for one). */
export const briefReadyText = (count: number): string => `Your briefing is ready - ${count} tasks.`;

export async function notifyBriefReady(count: number, reminders: Reminders, launchDuties: LaunchDuties): Promise<void> {
  if (!launchDuties.claim("brief-ready")) return;
  try {
    if (!(await reminders.ensurePermission())) return;
    await sendNotification({ title: NOTIFICATION_TITLE, body: briefReadyText(count) });
  } catch (error) {
    console.error("shell: could not post the brief-ready notification", error);
  }
}
