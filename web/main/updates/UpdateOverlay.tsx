// The background check for updates, once per page load, and the pill that offers what it found
// while the Brief is closed (the root view places it among its overlays).
import { useEffect, useState } from "react";
import { useStore } from "../data/store";
import { useServices } from "../services/pageServices";
import { UpdatePill } from "./UpdatePill";
import { checkForUpdate, type Update } from "./updates";

export const IDLE_TIMEOUT_MS = 4_000;
export const FALLBACK_DELAY_MS = 2_500;

/**
 * Schedules the check when the page is first idle (at the latest after 4 s; after 2.5 s where the
 * web view has no idle callback), once per page load however often the root mounts. Leaving
 * before it ran cancels it. Answers the update found (or null) and a way to drop it.
 */
export function useBackgroundUpdateCheck(): [Update | null, (update: Update | null) => void] {
  const { launchDuties } = useServices();
  const [pending, setPending] = useState<Update | null>(null);
  useEffect(() => {
    if (!launchDuties.claim("update-check")) return;
    let live = true;
    const run = () => {
      void checkForUpdate().then((update) => {
        if (live && update) setPending(update);
      });
    };
    if (typeof requestIdleCallback === "function") {
      const id = requestIdleCallback(run, { timeout: IDLE_TIMEOUT_MS });
      return () => {
        live = false;
        cancelIdleCallback(id);
      };
    }
    const timer = setTimeout(run, FALLBACK_DELAY_MS);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [launchDuties]);
  return [pending, setPending];
}

export function UpdateOverlay() {
  const [pending, setPending] = useBackgroundUpdateCheck();
  const briefingOpen = useStore((s) => s.briefingOpen);
  if (!pending || briefingOpen) return null;
  return <UpdatePill update={pending} onDismiss={() => setPending(null)} />;
}
