// The navigation rules of the classic shell, as pure functions: which view a case shows, which tabs
// the toolbar offers, the zoom steps and keys, when onboarding is due and the key that names what
// the destination area shows.
import type { MainView, Selection } from "../data/store";

export interface ViewTab {
  view: MainView;
  label: string;
}

/** The view a case really shows: Matrix and Chat fall back to Ranked while switched off. */
export function effectiveView(view: MainView, chatCapture: boolean, matrixEnabled: boolean): MainView {
  if (view === "matrix" && !matrixEnabled) return "ranked";
  if (view === "chat" && !chatCapture) return "ranked";
  return view;
}

/** The toolbar's tabs, in order. */
export function toolbarViews(chatCapture: boolean, matrixEnabled: boolean): ViewTab[] {
  const tabs: ViewTab[] = [
    { view: "ranked", label: "Ranked" },
    { view: "calendar", label: "Calendar" },
  ];
  if (chatCapture) tabs.push({ view: "chat", label: "Chat" });
  if (matrixEnabled) tabs.push({ view: "matrix", label: "Matrix" });
  return tabs;
}

export type ZoomDirection = "in" | "out" | "reset";

export const UI_SCALE_MIN = 70;
export const UI_SCALE_MAX = 200;

/** The next zoom percent: tens up or down from any value, 100 on reset, held within 70..200. */
export function stepUiScale(percent: number, direction: ZoomDirection): number {
  let next: number;
  if (direction === "reset") next = 100;
  else if (direction === "in") next = Math.floor(percent / 10) * 10 + 10;
  else next = Math.ceil(percent / 10) * 10 - 10;
  return Math.min(UI_SCALE_MAX, Math.max(UI_SCALE_MIN, next));
}

/** The zoom a key press asks for (Ctrl held, Alt not), or null for any other key. */
export function zoomDirectionOf(key: Pick<KeyboardEvent, "key" | "ctrlKey" | "altKey">): ZoomDirection | null {
  if (!key.ctrlKey || key.altKey) return null;
  if (key.key === "=" || key.key === "+") return "in";
  if (key.key === "-" || key.key === "_") return "out";
  if (key.key === "0") return "reset";
  return null;
}

/** "case:{id}:{view}" for a case (with its effective view), else the selection's kind. */
export function destinationKey(selection: Selection, view: MainView): string {
  return selection.kind === "case" ? `case:${selection.id}:${view}` : selection.kind;
}

/** Two selections are the same when their JSON texts are. */
export function sameSelection(a: Selection, b: Selection): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}
