// The calendar's filters and how they are kept: as JSON under the settings key "calendarFilters",
// written directly (not validated, not synced). An older version kept only whether tasks show, as
// "calendarShowTasks" = "1"; that key is read when the new one is absent or empty, never written.
import { readRawSettings, writeRawSetting } from "../data/repositories/viewSettings";

export interface CalendarFilters {
  /** Tasks appear. */
  showTasks: boolean;
  /** Events of subscribed feeds appear. */
  showFeeds: boolean;
  /** Done tasks appear. */
  showCompleted: boolean;
  /** Only flagged tasks appear (events are not affected). */
  flaggedOnly: boolean;
  /** In the all-cases calendar, the cases whose tasks and local events appear; null means every case. */
  caseIds: string[] | null;
}

export const FILTERS_KEY = "calendarFilters";
export const LEGACY_SHOW_TASKS_KEY = "calendarShowTasks";

export const DEFAULT_FILTERS: Readonly<CalendarFilters> = {
  showTasks: true,
  showFeeds: true,
  showCompleted: true,
  flaggedOnly: false,
  caseIds: null,
};

const BOOLEAN_FIELDS = ["showTasks", "showFeeds", "showCompleted", "flaggedOnly"] as const;

/**
 * Filters from anything (stored JSON may hold anything): each boolean field taken when it is a
 * boolean, else its default; `caseIds` the text entries of a list, else null. Fields come out in
 * the stored order.
 */
export function normalizeCalendarFilters(value: unknown): CalendarFilters {
  const source = typeof value === "object" && value !== null ? (value as Record<string, unknown>) : {};
  const filters = { ...DEFAULT_FILTERS };
  for (const field of BOOLEAN_FIELDS) {
    if (typeof source[field] === "boolean") filters[field] = source[field];
  }
  filters.caseIds = Array.isArray(source.caseIds) ? source.caseIds.filter((id): id is string => typeof id === "string") : null;
  return filters;
}

/** The filters a stored "calendarFilters" text and legacy "calendarShowTasks" value stand for. */
export function filtersFromStored(filtersText: string | null, legacyShowTasks: string | null): CalendarFilters {
  if (filtersText) {
    let parsed: unknown = null;
    try {
      parsed = JSON.parse(filtersText);
    } catch {
      // Unreadable JSON counts as nothing stored: every field at its default.
    }
    return normalizeCalendarFilters(parsed);
  }
  if (legacyShowTasks !== null) return { ...DEFAULT_FILTERS, showTasks: legacyShowTasks === "1" };
  return { ...DEFAULT_FILTERS };
}

/** The stored filters. Rejects with the database's error. */
export async function loadCalendarFilters(): Promise<CalendarFilters> {
  const stored = await readRawSettings([FILTERS_KEY, LEGACY_SHOW_TASKS_KEY]);
  return filtersFromStored(stored.get(FILTERS_KEY) ?? null, stored.get(LEGACY_SHOW_TASKS_KEY) ?? null);
}

/** Stores the filters, normalised, as JSON. Rejects with the database's error. */
export async function saveCalendarFilters(filters: CalendarFilters): Promise<void> {
  await writeRawSetting(FILTERS_KEY, JSON.stringify(normalizeCalendarFilters(filters)));
}
