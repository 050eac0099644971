// The current time for a view whose texts change only at moments it can name (a new local day, a
// wake time passing): taken again at the next such moment, with no clock ticking in between.
import { useEffect, useState } from "react";

/** `nextChange(now)` answers the next moment (ms since the epoch) at which the view must redraw. */
export function useNowUntil(nextChange: (now: Date) => number): Date {
  const [now, setNow] = useState(() => new Date());
  const at = nextChange(now);
  useEffect(() => {
    // Re-armed after every wake-up, also one that came a little early.
    const timer = setTimeout(() => setNow(new Date()), Math.max(0, at - Date.now()));
    return () => clearTimeout(timer);
  }, [now, at]);
  return now;
}
