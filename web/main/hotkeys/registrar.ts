// Registering the panel's chords with the global-shortcut service. Each `apply` replaces what the
// previous one registered, and applies run one after another, so two quick changes of the setting
// never interleave their register and unregister calls.
import { DEFAULT_HOTKEYS, isBannedChord } from "./chords";

export type HotkeyKeyState = "down" | "up" | "unknown";
export type HotkeyCallback = (state: HotkeyKeyState) => void;

/** The service's operations, one chord per call; both reject with the service's error text. */
export interface ShortcutService {
  register(chord: string, onState: (state: string) => void): Promise<void>;
  unregister(chord: string): Promise<void>;
}

/** The state the service reports ("Pressed", "Released") as the machine's event. */
export const keyStateOf = (state: string): HotkeyKeyState =>
  state === "Released" ? "up" : state === "Pressed" ? "down" : "unknown";

export interface RegisterOutcome {
  registered: string[];
  failed: string[];
}

/**
 * Registers each chord of the list (trimmed, empty ones and repeats skipped). A banned chord counts
 * as failed without being tried; one the service refuses counts as failed. Answers both lists in
 * list order.
 */
export async function registerChords(
  chords: readonly string[],
  callback: HotkeyCallback,
  register: ShortcutService["register"],
): Promise<RegisterOutcome> {
  const registered: string[] = [];
  const failed: string[] = [];
  const seen = new Set<string>();
  for (const raw of chords) {
    const chord = raw.trim();
    if (chord === "" || seen.has(chord)) continue;
    seen.add(chord);
    if (isBannedChord(chord)) {
      failed.push(chord);
      continue;
    }
    try {
      await register(chord, (state) => callback(keyStateOf(state)));
      registered.push(chord);
    } catch {
      failed.push(chord);
    }
  }
  return { registered, failed };
}

export interface ApplyOutcome {
  /** Every chord registered now, rescued defaults included. */
  registered: string[];
  /** The user's chords that could not be registered. */
  failed: string[];
  /** Defaults registered because none of the user's chords could be. */
  rescued: string[];
}

const isDefaultList = (chords: readonly string[]) =>
  chords.length === DEFAULT_HOTKEYS.length && chords.every((c, i) => c === DEFAULT_HOTKEYS[i]);

export class HotkeyRegistrar {
  /** The chords registered now. */
  held: string[] = [];
  #chain: Promise<unknown> = Promise.resolve();

  constructor(private readonly service: ShortcutService) {}

  /**
   * Replaces the registered chords with `chords`, after every earlier apply (whether it succeeded
   * or not). When the list had chords but none could be registered, and it is not the default
   * list, the defaults are tried so the panel stays reachable; they are not stored anywhere.
   */
  apply(chords: readonly string[], callback: HotkeyCallback): Promise<ApplyOutcome> {
    const run = this.#chain.then(() => this.#apply(chords, callback));
    this.#chain = run.catch(() => {});
    return run;
  }

  async #apply(chords: readonly string[], callback: HotkeyCallback): Promise<ApplyOutcome> {
    for (const chord of this.held.splice(0)) await this.service.unregister(chord).catch(() => {});
    const register = (chord: string, onState: (state: string) => void) => this.service.register(chord, onState);
    const own = await registerChords(chords, callback, register);
    let rescued: string[] = [];
    const hadChords = chords.some((c) => c.trim() !== "");
    if (hadChords && own.registered.length === 0 && !isDefaultList(chords)) {
      rescued = (await registerChords(DEFAULT_HOTKEYS, callback, register)).registered;
    }
    this.held = [...own.registered, ...rescued];
    return { registered: this.held, failed: own.failed, rescued };
  }
}

const joinAnd = (chords: readonly string[]) => chords.join(" and ");
const isAre = (chords: readonly string[]) => (chords.length > 1 ? "are" : "is");

/** The toast after an apply, or null when nothing failed. */
export function hotkeyToastText({ registered, failed, rescued }: ApplyOutcome): string | null {
  if (rescued.length > 0) return `${joinAnd(failed)} ${isAre(failed)} taken — using ${joinAnd(rescued)} instead.`;
  if (failed.length > 0 && registered.length > 0) return `Shortcut unavailable: ${failed.join(", ")} — another app owns it.`;
  if (failed.length > 0) return `No shortcut available: ${joinAnd(failed)} taken. Pick another in Settings → Briefing.`;
  return null;
}

/** The settings row's note about refused chords. */
export const rejectedChordsNote = (rejected: readonly string[]): string =>
  `${joinAnd(rejected)} ${isAre(rejected)} taken by another app — pick something else.`;
