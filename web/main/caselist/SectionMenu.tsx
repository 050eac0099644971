// The section menu: a heading's entries in a task list's context menu (the classic list and the
// golden shell's list). Each entry closes the menu first.
import type { Task } from "../data/records";
import { MenuItem, MenuRule } from "../ui/ContextMenu";
import { addTaskToSection } from "../tasks/caseOps";
import { completeSectionWithUndo, deleteSectionWithUndo, moveSectionToEnd, sortSectionByPriority } from "./sectionActions";
import type { SectionMove } from "./useSectionMove";
import { useServices } from "../services/pageServices";

export interface SectionMenuProps {
  heading: Task;
  move: SectionMove;
  onClose: () => void;
  /** Opens the title editor of a heading or a new task. */
  onAutoEdit: (id: string) => void;
}

export function SectionMenu({ heading, move, onClose, onAutoEdit }: SectionMenuProps) {
  const { telemetry } = useServices();
  const act = (work: () => void) => () => {
    onClose();
    work();
  };
  const hidden = move.hidden.has(heading.id);
  return (
    <>
      <MenuItem onSelect={act(() => move.startMove(heading.id))}>
        <span>
          Drag section <kbd className="vl-menu-key">↑ ↓</kbd>
        </span>
      </MenuItem>
      <MenuItem onSelect={act(() => void moveSectionToEnd(heading, "top"))}>Move to top</MenuItem>
      <MenuItem onSelect={act(() => void moveSectionToEnd(heading, "bottom"))}>Move to bottom</MenuItem>
      <MenuRule />
      <MenuItem onSelect={act(() => onAutoEdit(heading.id))}>Rename section</MenuItem>
      <MenuItem
        onSelect={act(() =>
          void addTaskToSection(heading.caseId, heading.id, telemetry).then((task) => {
            if (task) onAutoEdit(task.id);
          }),
        )}
      >
        Add a task here
      </MenuItem>
      <MenuItem onSelect={act(() => void sortSectionByPriority(heading))}>Sort by priority</MenuItem>
      <MenuItem onSelect={act(() => move.toggleHidden(heading.id))}>{hidden ? "Show the tasks" : "Hide the tasks"}</MenuItem>
      <MenuItem onSelect={act(() => void completeSectionWithUndo(heading))}>Complete everything in it</MenuItem>
      <MenuRule />
      <MenuItem danger onSelect={act(() => void deleteSectionWithUndo(heading, false))}>
        Delete section, keep tasks
      </MenuItem>
      <MenuItem danger onSelect={act(() => void deleteSectionWithUndo(heading, true))}>
        Delete section and its tasks
      </MenuItem>
    </>
  );
}
