// Field codecs shared by the row mappers and the writers.
import { isIsoDateText } from "./dueTime";
import { LIMITS } from "./limits";
import type { ProjectData } from "./records";
import { cutText, wellFormed } from "../../shared/cutText";

/** Trimmed text cut to `maximum`; undefined for non-text or when nothing is left. */
export function cleanOptionalText(value: unknown, maximum: number): string | undefined {
  if (typeof value !== "string") return undefined;
  const clean = cutText(wellFormed(value).trim(), maximum);
  return clean === "" ? undefined : clean;
}

/**
 * The project data stored in (or received as) `value`: JSON text or an already parsed object
 * whose `nextStep` is a non-blank text. Anything else (no value, empty text, bad JSON, a list,
 * no usable next step) gives undefined.
 */
export function parseProjectData(value: unknown): ProjectData | undefined {
  if (value === undefined || value === null || value === "") return undefined;
  let parsed: unknown = value;
  if (typeof value === "string") {
    try {
      parsed = JSON.parse(value);
    } catch {
      return undefined;
    }
  }
  if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) return undefined;
  const nextStep = cleanOptionalText((parsed as Record<string, unknown>).nextStep, LIMITS.projectNextStep);
  return nextStep === undefined ? undefined : { nextStep };
}

/** The stored text of `projectData`: JSON of {nextStep} with the step cleaned, or null. */
export function serializeProjectData(projectData: unknown): string | null {
  if (typeof projectData !== "object" || projectData === null) return null;
  const nextStep = cleanOptionalText((projectData as Record<string, unknown>).nextStep, LIMITS.projectNextStep);
  return nextStep === undefined ? null : JSON.stringify({ nextStep });
}

/** Planned minutes: 30 for anything not a positive number, else the nearest 15 within 15..720. */
export function normalizePlannedMins(value: unknown): number {
  const n = typeof value === "number" ? value : typeof value === "string" && value.trim() !== "" ? Number(value) : NaN;
  if (!Number.isFinite(n) || n <= 0) return LIMITS.plannedMinsDefault;
  const step = LIMITS.plannedMinsStep;
  const rounded = Math.round(n / step) * step;
  return Math.min(LIMITS.plannedMinsMax, Math.max(LIMITS.plannedMinsMin, rounded));
}

/** `value` read as a date, as canonical ISO-8601 UTC text; undefined stays undefined. Throws a RangeError for an unreadable date. */
export function toIsoTime(value: unknown): string | undefined {
  if (value === undefined || value === null) return undefined;
  return new Date(value as string | number).toISOString();
}

// A date-time without a zone ("2025-03-01T10:00:00", or with a blank for the "T"): JavaScript
// reads it as local time, but a server's zone-less time is UTC.
const ZONELESS_DATE_TIME = /^(\d{4}-\d{2}-\d{2})[T ](\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?)$/;
const DATE_ONLY = /^\d{4}-\d{2}-\d{2}$/;

/**
 * A time received from the hosted service as canonical ISO-8601 UTC text: like `toIsoTime`, but a
 * time without a zone is read as UTC. Throws a RangeError for an unreadable time.
 */
export function remoteIsoTime(value: unknown): string | undefined {
  if (typeof value === "string") {
    const m = ZONELESS_DATE_TIME.exec(value.trim());
    if (m) return toIsoTime(`${m[1]}T${m[2]}Z`);
  }
  return toIsoTime(value);
}

/**
 * A due time received from the hosted service: a date without a time stays that date's text (a
 * due date means a local day, not an instant); any other time as `remoteIsoTime`.
 */
export function remoteDueTime(value: unknown): string | undefined {
  if (typeof value === "string" && DATE_ONLY.test(value.trim())) {
    const day = value.trim();
    if (!isIsoDateText(day)) throw new RangeError(`Invalid time value: ${day}`);
    return day;
  }
  return remoteIsoTime(value);
}

/** A list as it is; JSON text of a list as that list; anything else undefined. */
export function parseJsonArray(value: unknown): unknown[] | undefined {
  if (value === undefined || value === null) return undefined;
  if (Array.isArray(value)) return value;
  try {
    const parsed: unknown = JSON.parse(String(value));
    return Array.isArray(parsed) ? parsed : undefined;
  } catch {
    return undefined;
  }
}
