// Calls one of the program's own commands by its name in bridgeNames.ts, with the arguments and
// result that command has. The page-API module is loaded on first use, as the panel page loads
// every page-API module (on the main page it is already loaded).
import { COMMANDS, type CommandArgs, type CommandName, type CommandResult } from "./bridgeNames";

export { COMMANDS };
export type { CommandArgs, CommandName, CommandResult };

export async function callProgram<N extends CommandName>(name: N, ...args: CommandArgs<N>): Promise<CommandResult<N>> {
  const core = await import("../platform/core");
  return core.invoke<CommandResult<N>>(name, args[0] ?? {});
}
