// Calls one of the program's own commands by its name in bridgeNames.ts, with the arguments and
// result that command has. Each page makes its caller over its own way to the page API: the main
// page imports it at start, the panel page loads it on first use (main/services/program.ts,
// panel/program.ts).
import { COMMANDS, type CommandArgs, type CommandName, type CommandResult } from "./bridgeNames";

export { COMMANDS };
export type { CommandArgs, CommandName, CommandResult };

type Invoke = (cmd: string, args: Record<string, unknown> | Uint8Array) => Promise<unknown>;

export type ProgramCaller = <N extends CommandName>(name: N, ...args: CommandArgs<N>) => Promise<CommandResult<N>>;

export const programCaller =
  (invoke: Invoke): ProgramCaller =>
  (name, ...args) =>
    invoke(name, args[0] ?? {}) as Promise<never>;
