// The main page's caller of the program's commands (the page API is loaded with the page).
import { invoke } from "../../platform/core";
import { programCaller } from "../../shared/callProgram";

export { COMMANDS } from "../../shared/callProgram";

export const callProgram = programCaller(invoke);
