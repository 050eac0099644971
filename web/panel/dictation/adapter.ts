// The panel's view of the dictation service. The page uses the back end's commands
// (nativeAdapter.ts), or the stub (stubAdapter.ts) in the preview. Every failure reaches the caller
// already classified (errors.ts).

import type { DictationModel } from "../../shared/bridgeNames";

/** A speech model as the panel lists it: as the back end lists it. */
export type ModelEntry = DictationModel;

export interface DictationAdapter {
  /** Whether a microphone can record; false on any failure. */
  isAvailable(): Promise<boolean>;
  listModels(): Promise<ModelEntry[]>;
  /** Downloads and installs a model, reporting its progress (0 to 1) and 1 at the end. */
  installModel(id: string, onProgress: (fraction: number) => void): Promise<void>;
  /** Starts recording (the model detects the language) and polls the level meanwhile. */
  start(): Promise<void>;
  /** Ends the recording and answers its transcript. */
  stop(): Promise<string>;
  /** Discards a recording; never fails. */
  cancel(): Promise<void>;
  /** The last input level (0 to 1) while recording, else null. */
  level(): number | null;
}

/** The smallest model of a list (the first of equal ones), or null for an empty list. */
export function smallestModel(models: readonly ModelEntry[]): ModelEntry | null {
  let best: ModelEntry | null = null;
  for (const model of models) if (best === null || model.bytes < best.bytes) best = model;
  return best;
}
