// What the task list derives from the store on each tasks change, and its key and text rules.
// Pure: the view calls these once per change of the tasks, never per row.
import type { Task } from "../data/records";
import type { SectionDirection } from "../tasks/caseOps";
import { orderSubtasks, ORDER_STEP } from "../tasks/ordering";
import type { ChildCounts } from "../taskrow/TaskRow";

/** Rank numbers 1, 2, 3 … for the non-heading items of a list, in its order. */
export function rankNumbers(list: readonly Task[]): Map<string, number> {
  const numbers = new Map<string, number>();
  for (const item of list) if (item.kind !== "heading") numbers.set(item.id, numbers.size + 1);
  return numbers;
}

/** Subtasks grouped by parent in one pass: the open ones in subtask order, and done/total over the non-archived ones. */
export function subtasksByParent(tasks: readonly Task[]): { open: Map<string, Task[]>; counts: Map<string, ChildCounts> } {
  const children = new Map<string, Task[]>();
  const counts = new Map<string, ChildCounts>();
  for (const task of tasks) {
    if (!task.parentId || task.status === "archived") continue;
    const count = counts.get(task.parentId) ?? { done: 0, total: 0 };
    count.total++;
    if (task.status === "done") count.done++;
    counts.set(task.parentId, count);
    if (task.status === "open") {
      const group = children.get(task.parentId);
      if (group) group.push(task);
      else children.set(task.parentId, [task]);
    }
  }
  const open = new Map<string, Task[]>();
  for (const [parent, group] of children) open.set(parent, orderSubtasks(group));
  return { open, counts };
}

/**
 * Whether `dragged` may become a subtask of `target`: two different tasks, neither a heading, the
 * target top-level, and the dragged task without open subtasks of its own (one level only).
 */
export function nestingAllowed(dragged: Task, target: Task, draggedHasOpenSubtasks: boolean): boolean {
  return dragged.id !== target.id && dragged.kind !== "heading" && target.kind !== "heading" && !target.parentId && !draggedHasOpenSubtasks;
}

/** The section a new heading closes the list with: 10 past the largest number (a missing one counts as 0), at least 10. */
export function newSectionOrder(list: readonly Task[]): number {
  return list.reduce((most, t) => Math.max(most, t.sortOrder ?? 0), 0) + ORDER_STEP;
}

export type ListShortcut = "new-task" | "new-section" | "rank" | "keep-all";

/**
 * The list's window keys: Ctrl (without Alt) with N, Shift+N, Shift+S or Enter. Keys typed into a
 * text field, a text area or editable content count only for Ctrl+Enter.
 */
export function listShortcut(event: { key: string; ctrlKey: boolean; altKey: boolean; shiftKey: boolean }, inTextField: boolean): ListShortcut | null {
  if (!event.ctrlKey || event.altKey) return null;
  if (event.key === "Enter") return "keep-all";
  if (inTextField) return null;
  const key = event.key.toLowerCase();
  if (key === "n") return event.shiftKey ? "new-section" : "new-task";
  if (key === "s" && event.shiftKey) return "rank";
  return null;
}

/** Whether a key event comes from somewhere the user types (a text field, a text area, editable content). */
export function isTypingTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable || target instanceof HTMLTextAreaElement) return true;
  return target instanceof HTMLInputElement && !["button", "checkbox", "radio", "range", "submit", "reset", "color", "file"].includes(target.type);
}

export type SectionMoveKey = SectionDirection | "drop" | "cancel";

/** What a key does while a section is being moved with the keyboard. */
export function sectionMoveKey(key: string): SectionMoveKey | null {
  switch (key) {
    case "ArrowUp":
      return "up";
    case "ArrowDown":
      return "down";
    case "Home":
      return "top";
    case "End":
      return "bottom";
    case "Enter":
    case " ":
      return "drop";
    case "Escape":
      return "cancel";
    default:
      return null;
  }
}

/** The key hints' modifier: ⌘ on Apple platforms, else Ctrl. */
export function modifierLabel(platform: string): string {
  return /mac|iphone|ipad|ipod/i.test(platform) ? "⌘" : "Ctrl";
}

/** "1 task", "2 tasks". */
export const taskCount = (n: number): string => `${n} task${n === 1 ? "" : "s"}`;
