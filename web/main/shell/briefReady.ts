// The desktop notification that the brief is ready, once per launch (also with nothing in it, and
// also when the main window starts hidden).
import { sendNotification } from "../../platform/notification";
import { ensureNotificationPermission, NOTIFICATION_TITLE } from "../reminders/reminders";
import { claimLaunchDuty } from "../lifecycle/launchOnce";

/** "Your briefing is ready - {count} tasks." (the word stays "tasks" for one). */
export const briefReadyText = (count: number): string => `Your briefing is ready - ${count} tasks.`;

export async function notifyBriefReady(count: number): Promise<void> {
  if (!claimLaunchDuty("brief-ready")) return;
  try {
    if (!(await ensureNotificationPermission())) return;
    await sendNotification({ title: NOTIFICATION_TITLE, body: briefReadyText(count) });
  } catch (error) {
    console.error("shell: could not post the brief-ready notification", error);
  }
}
