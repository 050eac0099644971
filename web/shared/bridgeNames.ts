// The names of the program's own commands that the pages call, spelled once, with what each takes
// and answers. (The events between the pages are named in shared/panel/protocol.ts.) Names only, no
// imports: the panel page loads its page-API modules lazily, and this module must not pull them in.

/** The program's commands called from the pages, by the name the dispatcher knows. */
export const COMMANDS = {
  backupDatabase: "backup_database",
} as const;

export type CommandName = (typeof COMMANDS)[keyof typeof COMMANDS];

/** What each command takes and answers. */
export interface CommandTypes {
  backup_database: { args: { targetVersion: number }; result: string | null };
}
