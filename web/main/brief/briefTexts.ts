// The words around the brief: the greeting, the seven empty-brief messages (one per local day)
// and the date and time formats of the brief's rows.

export interface EmptyBriefMessage {
  headline: string;
  note: string;
}

export const EMPTY_BRIEF_MESSAGES: readonly EmptyBriefMessage[] = [
  { headline: "Clean slate.", note: "Rare. Spend it on something that is not a task." },
  { headline: "Nothing on the board.", note: "Either you finished, or you are about to remember something." },
  { headline: "All quiet.", note: "Yoxel has nothing to hand you. Go enjoy the gap." },
  { headline: "Nothing waiting.", note: "Add the next task when one turns up." },
  { headline: "This case is clear.", note: "Add a task here, or open another case." },
  { headline: "Not a thing here.", note: "If you just thought of something, add it before it goes." },
  { headline: "Nothing queued up.", note: "Today is yours to spend as you like." },
];

const DAY_MS = 86_400_000;

/** By the local hour: morning before 12, afternoon before 17, evening after. */
export function greetingFor(time: Date): string {
  const hour = time.getHours();
  if (hour < 12) return "Good morning";
  if (hour < 17) return "Good afternoon";
  return "Good evening";
}

/**
 * The message of the local day of `time`: indexed by the local midnight's day number modulo 7,
 * so it changes at local midnight and the seven repeat weekly.
 */
export function emptyBriefMessage(time: Date): EmptyBriefMessage {
  const midnight = new Date(time.getFullYear(), time.getMonth(), time.getDate()).getTime();
  const day = Math.floor(midnight / DAY_MS);
  return EMPTY_BRIEF_MESSAGES[((day % 7) + 7) % 7];
}

/** The local date with the long weekday, the day number and the long month, in the user's locale. */
export function briefDateLine(now: Date): string {
  return now.toLocaleDateString(undefined, { weekday: "long", day: "numeric", month: "long" });
}

/** Local hour and minute (two digits each) of a time text, or null when it is not a date. */
export function formatPlannedTime(time: string | undefined): string | null {
  if (!time) return null;
  const at = Date.parse(time);
  if (!Number.isFinite(at)) return null;
  return new Date(at).toLocaleTimeString(undefined, { hour: "2-digit", minute: "2-digit" });
}
