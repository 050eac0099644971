// Menu entries for one task that several menus share (the task list's, the day planner's block
// menu, the golden shell's): keep it away from the AI, and pin it to the brief.
import type { Task } from "../data/records";
import { MenuItem } from "../ui/ContextMenu";
import { toggleBriefPinned, toggleKeepPrivate } from "./taskActions";
import { useServices } from "../services/pageServices";

export interface TaskMenuItemProps {
  task: Task;
  /** Closes the menu; runs first, before the change. */
  onChosen: () => void;
}

/** "Keep private" or "Stop keeping private"; the task's subtasks follow it. None for a heading. */
export function KeepPrivateItem({ task, onChosen }: TaskMenuItemProps) {
  const { telemetry } = useServices();
  if (task.kind === "heading") return null;
  const choose = () => {
    onChosen();
    void toggleKeepPrivate(task.id, telemetry);
  };
  return task.keepPrivate ? (
    <MenuItem onSelect={choose} detail="AI can see it again.">
      Stop keeping private
    </MenuItem>
  ) : (
    <MenuItem onSelect={choose} detail="AI never sees this.">
      Keep private
    </MenuItem>
  );
}

/** "Add to brief" or "Remove from brief". None for a heading. */
export function BriefPinItem({ task, onChosen }: TaskMenuItemProps) {
  const { telemetry } = useServices();
  if (task.kind === "heading") return null;
  const choose = () => {
    onChosen();
    void toggleBriefPinned(task.id, telemetry);
  };
  return <MenuItem onSelect={choose}>{task.briefPinned ? "Remove from brief" : "Add to brief"}</MenuItem>;
}
