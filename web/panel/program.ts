// The panel page's caller of the program's commands; the page API is loaded on first use, as the
// panel page loads every page-API module.
import { programCaller } from "../shared/callProgram";

export { COMMANDS } from "../shared/callProgram";

export const callProgram = programCaller(async (cmd, args) => (await import("../platform/core")).invoke(cmd, args));
