// A new task record with the defaults every view gives a task it creates; not stored yet.
import { newId, nowIso } from "../data/outbox";
import type { Task } from "../data/records";

/** `at` (the creation time) and `id` are for callers that make several tasks at one instant. */
export function makeTask(title: string, caseId: string, at: string = nowIso(), id: string = newId()): Task {
  return {
    id,
    title,
    caseId,
    category: "other",
    urgency: 45,
    importance: 55,
    status: "open",
    checkinCount: 0,
    calendarBound: false,
    source: "manual",
    createdAt: at,
    updatedAt: at,
    flag: 0,
    structuring: "none",
    aiNew: false,
    sortOrder: null,
    parentId: null,
    kind: "task",
    briefPinned: false,
    keepPrivate: false,
  };
}
