// The panel's one way to report to the main window.
import { PANEL_EVENTS, type PanelIntent } from "./protocol";

let muted = false;

/** Preview pages run without the back end: from this call on, intents go nowhere. */
export function muteIntents(): void {
  muted = true;
}

/**
 * Posts one intent to the main window and does not wait for it. A failed post is written to the
 * console only: the main window's next snapshot shows the user what it knows.
 */
export function sendPanelIntent(intent: PanelIntent): void {
  if (muted) return;
  import("../../platform/event")
    .then(({ emit }) => emit(PANEL_EVENTS.intent, intent))
    .catch((error) => console.error("panel: could not send", intent.kind, error));
}
