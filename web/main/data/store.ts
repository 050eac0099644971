// The main window's working state: what the repositories loaded plus the interface's own state,
// with named actions that only replace state. Nothing here touches the database; callers write
// through the repositories themselves.
import { create } from "zustand";
import type { Case, ChatMessage, Note, RecoveredCapture, Task } from "./records";
import { SETTINGS_START, type AppSettings } from "./settings";

export type SelectionKind = "case" | "snoozed" | "completed" | "recent" | "calendar" | "settings" | "stats";
export interface Selection {
  kind: SelectionKind;
  /** The case's id when `kind` is case. */
  id?: string;
}

export type MainView = "ranked" | "chat" | "matrix" | "calendar";
export type SyncStatus = "disabled" | "syncing" | "idle" | "offline" | "error";

export interface SyncInfo {
  syncStatus: SyncStatus;
  lastSyncAt?: string | null;
  syncError?: string | null;
  /** Changes the last successful run skipped or dropped (they will not sync as they are). */
  lostChanges?: number;
}

export interface Toast {
  text: string;
  undo?: () => void;
  nonce: number;
}

export interface MainState {
  tasks: Task[];
  cases: Case[];
  notes: Note[];
  deletedNotes: Note[];
  recovered: RecoveredCapture[];
  selection: Selection;
  mainView: MainView;
  briefingOpen: boolean;
  settings: AppSettings;
  chatMessages: ChatMessage[];
  sync: SyncInfo;
  aiNote: string | null;
  toast: Toast | null;
  tutorialOpen: boolean;
  settingsLoadFailed: boolean;
  projectTaskId: string | null;
  selectedTaskId: string | null;
}

export interface MainActions {
  setTasks(tasks: Task[]): void;
  setCases(cases: Case[]): void;
  setNotes(notes: Note[]): void;
  setDeletedNotes(notes: Note[]): void;
  setRecovered(recovered: RecoveredCapture[]): void;
  setChatMessages(messages: ChatMessage[]): void;
  addChatMessage(message: ChatMessage): void;
  /** Merges `changes` into the task with that id; an unknown id changes nothing (subscribers still hear it). */
  patchTask(id: string, changes: Partial<Task>): void;
  /**
   * Merges each entry's changes into the task with that id, all in one store change (one
   * notification however many tasks change); unknown ids are skipped.
   */
  patchTasks(changes: ReadonlyMap<string, Partial<Task>>): void;
  /** Replaces the task with the same id in place, or appends it. */
  upsertTask(task: Task): void;
  removeTask(id: string): void;
  /**
   * Many tasks in one store change (one notification): each `put` record replaces the task with
   * its id in place or is appended, and the `removed` ids are taken out.
   */
  changeTasks(change: { put?: readonly Task[]; removed?: ReadonlySet<string> }): void;
  setSelection(selection: Selection): void;
  setMainView(view: MainView): void;
  setBriefingOpen(open: boolean): void;
  setTutorialOpen(open: boolean): void;
  setSettingsLoadFailed(failed: boolean): void;
  setProjectTaskId(id: string | null): void;
  setSelectedTaskId(id: string | null): void;
  setAiNote(text: string | null): void;
  setSettings(settings: Partial<AppSettings>): void;
  setSync(sync: Partial<SyncInfo>): void;
  /** Shows a toast; its nonce is one more than the previous toast's, so equal texts still count as new. */
  showToast(text: string, undo?: () => void): void;
  clearToast(): void;
}

export type MainStore = MainState & MainActions;

/** The store's fields at start. */
export const initialMainState = (): MainState => ({
  tasks: [],
  cases: [],
  notes: [],
  deletedNotes: [],
  recovered: [],
  selection: { kind: "case", id: "tasks" },
  mainView: "ranked",
  briefingOpen: true,
  settings: { ...SETTINGS_START },
  chatMessages: [],
  sync: { syncStatus: "disabled" },
  aiNote: null,
  toast: null,
  tutorialOpen: false,
  settingsLoadFailed: false,
  projectTaskId: null,
  selectedTaskId: null,
});

export const useStore = create<MainStore>()((set) => ({
  ...initialMainState(),
  setTasks: (tasks) => set({ tasks }),
  setCases: (cases) => set({ cases }),
  setNotes: (notes) => set({ notes }),
  setDeletedNotes: (deletedNotes) => set({ deletedNotes }),
  setRecovered: (recovered) => set({ recovered }),
  setChatMessages: (chatMessages) => set({ chatMessages }),
  addChatMessage: (message) => set((s) => ({ chatMessages: [...s.chatMessages, message] })),
  patchTask: (id, changes) =>
    set((s) => {
      const at = s.tasks.findIndex((t) => t.id === id);
      if (at < 0) return {};
      const tasks = [...s.tasks];
      tasks[at] = { ...tasks[at], ...changes };
      return { tasks };
    }),
  patchTasks: (changes) =>
    set((s) => {
      if (changes.size === 0) return {};
      return { tasks: s.tasks.map((t) => (changes.has(t.id) ? { ...t, ...changes.get(t.id) } : t)) };
    }),
  upsertTask: (task) =>
    set((s) => {
      const at = s.tasks.findIndex((t) => t.id === task.id);
      if (at < 0) return { tasks: [...s.tasks, task] };
      const tasks = [...s.tasks];
      tasks[at] = task;
      return { tasks };
    }),
  removeTask: (id) => set((s) => ({ tasks: s.tasks.filter((t) => t.id !== id) })),
  changeTasks: ({ put = [], removed = new Set() }) =>
    set((s) => {
      if (put.length === 0 && removed.size === 0) return {};
      const fresh = new Map(put.map((t) => [t.id, t]));
      const tasks: Task[] = [];
      for (const t of s.tasks) {
        if (removed.has(t.id)) continue;
        tasks.push(fresh.get(t.id) ?? t);
        fresh.delete(t.id);
      }
      for (const t of fresh.values()) if (!removed.has(t.id)) tasks.push(t);
      return { tasks };
    }),
  setSelection: (selection) => set({ selection }),
  setMainView: (mainView) => set({ mainView }),
  setBriefingOpen: (briefingOpen) => set({ briefingOpen }),
  setTutorialOpen: (tutorialOpen) => set({ tutorialOpen }),
  setSettingsLoadFailed: (settingsLoadFailed) => set({ settingsLoadFailed }),
  setProjectTaskId: (projectTaskId) => set({ projectTaskId }),
  setSelectedTaskId: (selectedTaskId) => set({ selectedTaskId }),
  setAiNote: (aiNote) => set({ aiNote }),
  setSettings: (settings) => set((s) => ({ settings: { ...s.settings, ...settings } })),
  setSync: (sync) => set((s) => ({ sync: { ...s.sync, ...sync } })),
  showToast: (text, undo) => set((s) => ({ toast: { text, undo, nonce: (s.toast?.nonce ?? 0) + 1 } })),
  clearToast: () => set({ toast: null }),
}));

/** Onboarding shows only when the settings loaded, it was never finished and the user is not signed in. */
export function needsOnboarding(settingsLoadFailed: boolean, onboardingDone: boolean, syncStatus: SyncStatus): boolean {
  return !settingsLoadFailed && !onboardingDone && syncStatus === "disabled";
}
