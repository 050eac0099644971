// Duties the main page runs once per launch, whatever happens to the interface: each claims its
// flag before its first asynchronous step, so a remount of the root never runs it twice. A reload
// of the page starts them again (the module is new).

export type LaunchDuty = "initial-load" | "brief-ready" | "wallpaper" | "update-check";

const claimed = new Set<LaunchDuty>();

/** True the first time `duty` asks in this page, false ever after. */
export function claimLaunchDuty(duty: LaunchDuty): boolean {
  if (claimed.has(duty)) return false;
  claimed.add(duty);
  return true;
}

/** Forgets every claim (tests: each starts a page of its own). */
export function resetLaunchDuties(): void {
  claimed.clear();
}
