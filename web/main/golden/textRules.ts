// What a typed text in the golden views writes: trimmed and cut to the record's limits before it
// reaches the store, so the store never holds a text the database would store differently.
import type { KeyboardEvent } from "react";
import { LIMITS } from "../data/limits";
import { cleanText } from "../data/validation";
import { notesToStore, titleToStore } from "../taskrow/rowLogic";

/** The title to store for a typed text; null when it is blank or unchanged. */
export function typedTitle(typed: string, current: string): string | null {
  return titleToStore(cleanText(typed, LIMITS.taskTitle), current);
}

/** The notes change for a typed text (spaces alone remove the note); null when unchanged. */
export function typedNotes(typed: string, current: string | undefined): { notes: string | undefined } | null {
  return notesToStore(cleanText(typed, LIMITS.taskNotes), current);
}

/** A case or section name as stored; null when blank or unchanged. */
export function typedName(typed: string, current: string | undefined, limit: number = LIMITS.caseName): string | null {
  const name = cleanText(typed, limit);
  return name === "" || name === current ? null : name;
}

/** The golden fields' Enter: leaves the field (which commits it) instead of typing a new line. */
export function leaveOnEnter(event: KeyboardEvent<HTMLElement>): void {
  if (event.key === "Enter") {
    event.preventDefault();
    event.currentTarget.blur();
  }
}
