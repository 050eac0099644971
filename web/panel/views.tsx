// What the panel shows in its sized frame, by mode and surface, and the view that draws each; the
// frame (size, placement, reveal) is the root's.
import type { ComponentType } from "react";
import type { PanelMode, PanelSurface } from "../shared/panel/protocol";
import { BriefCard } from "./brief/BriefCard";
import { ListeningStrip } from "./dictation/ListeningStrip";
import { Receipt } from "./dictation/Receipt";
import { SetupCard } from "./dictation/SetupCard";
import { TranscriptEditor } from "./dictation/TranscriptEditor";
import { NotePad } from "./note/NotePad";
import type { PanelView, SurfaceView, SurfaceViewProps } from "./surfaceView";

export type { PanelView, SurfaceView };

/** What `mode` shows with `surface`; null for "hidden". */
export function viewFor(mode: PanelMode, surface: PanelSurface): PanelView | null {
  switch (mode) {
    case "hidden":
      return null;
    case "dot":
    case "rail":
    case "receipt":
      return mode;
    case "listening":
    case "transcribing":
      return "listening";
    default:
      return surface;
  }
}

/** Each revealed view's own corner radius, CSS pixels: where the reveal's corners end up. */
export const VIEW_RADIUS: Readonly<Record<Exclude<PanelView, "dot">, number>> = {
  brief: 16,
  setup: 16,
  transcript: 16,
  note: 8,
  rail: 34,
  listening: 28,
  receipt: 13,
};


/** The component drawing each surface inside the frame. */
export const SURFACE_VIEWS: Record<SurfaceView, ComponentType<SurfaceViewProps>> = {
  brief: BriefCard,
  note: NotePad,
  setup: SetupCard,
  transcript: TranscriptEditor,
  listening: ListeningStrip,
  receipt: Receipt,
};
