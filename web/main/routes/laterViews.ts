// The views that are scripts of their own (ui/loadLater.tsx): loaded once the launch's frame is drawn
// (preloadViews) or when first shown, whichever comes first.
import { later } from "../ui/loadLater";

export const CalendarView = later(() => import("../calendar/CalendarView").then((m) => m.CalendarView));
export const ChatDock = later(() => import("../chat/ChatDock").then((m) => m.ChatDock));
export const MatrixView = later(() => import("../matrix/MatrixView").then((m) => m.MatrixView));
export const CompletedPage = later(() => import("../review/CompletedPage").then((m) => m.CompletedPage));
export const RecentlyAddedPage = later(() => import("../review/RecentlyAddedPage").then((m) => m.RecentlyAddedPage));
export const SnoozedPage = later(() => import("../review/SnoozedPage").then((m) => m.SnoozedPage));
export const SettingsPage = later(() => import("../settings/SettingsPage").then((m) => m.SettingsPage));
export const OwnerStatsPage = later(() => import("../stats/OwnerStatsPage").then((m) => m.OwnerStatsPage));

/** Starts loading every view that is a script of its own (after the launch's frame is drawn). */
export function preloadViews(): void {
  for (const view of [CalendarView, ChatDock, MatrixView, CompletedPage, RecentlyAddedPage, SnoozedPage, SettingsPage, OwnerStatsPage])
    view.preload().catch((error: unknown) => console.error("shell: could not load a view", error));
}
