// Duties the main page runs once per launch, whatever happens to the interface: each claims its
// flag before its first asynchronous step, so a remount of the root never runs it twice. The claims
// live with the page's services, so a reload of the page (new services) starts them again.

export type LaunchDuty = "initial-load" | "brief-ready" | "wallpaper" | "update-check";

export interface LaunchDuties {
  /** True the first time `duty` asks in this page's life, false ever after. */
  claim(duty: LaunchDuty): boolean;
}

declare module "../services/pageServices" {
  interface PageServices {
    launchDuties: LaunchDuties;
  }
}

export function createLaunchDuties(): LaunchDuties {
  const claimed = new Set<LaunchDuty>();
  return {
    claim(duty) {
      if (claimed.has(duty)) return false;
      claimed.add(duty);
      return true;
    },
  };
}
