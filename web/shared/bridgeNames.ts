// The names the pages share with the program and with each other, spelled once: the program's own
// commands that the pages call (with what each takes and answers) and the events that pages send.
// Names only, no imports: the panel page loads its page-API modules lazily, and this module must
// not pull them in.

/** The program's commands called from the pages, by the name the dispatcher knows. */
export const COMMANDS = {
  backupDatabase: "backup_database",
} as const;

export type CommandName = (typeof COMMANDS)[keyof typeof COMMANDS];

/** What each command takes and answers. */
export interface CommandTypes {
  backup_database: { args: { targetVersion: number }; result: string | null };
}

/** Events the pages send each other through the event bus. */
export const EVENTS = {
  /** The panel page has drawn and listens. */
  panelReady: "vl://panel-ready",
} as const;

export type EventName = (typeof EVENTS)[keyof typeof EVENTS];

/** The payload of each event. */
export interface EventPayloads {
  "vl://panel-ready": Record<string, never>;
}
