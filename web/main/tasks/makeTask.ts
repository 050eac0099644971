// A new task record with the defaults every view gives a task it creates; not stored yet.
import { newId, nowIso } from "../data/outbox";
import type { Task } from "../data/records";

export function makeTask(title: string, caseId: string): Task {
  const now = nowIso();
  return {
    id: newId(),
    title,
    caseId,
    category: "other",
    urgency: 45,
    importance: 55,
    status: "open",
    checkinCount: 0,
    calendarBound: false,
    source: "manual",
    createdAt: now,
    updatedAt: now,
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
