// Task records for tests: every field at its default, changed where a case needs it.
import type { Task } from "../main/data/records";

export function makeTask(id: string, changes: Partial<Task> = {}): Task {
  return {
    id, title: `Task ${id}`, category: "other", urgency: 45, importance: 55, status: "open", checkinCount: 0,
    calendarBound: false, source: "manual", createdAt: "2026-03-01T09:00:00.000Z", updatedAt: "2026-03-01T09:00:00.000Z",
    caseId: "tasks", flag: 0, structuring: "none", aiNew: false, sortOrder: null, parentId: null, kind: "task",
    briefPinned: false, keepPrivate: false, ...changes,
  };
}
