// The task list's right-click menu, headed by the item's title: the section menu for a heading;
// for a task or subtask its settings, a subtask, the AI fill-in, the brief and privacy entries and
// the four marks.
import type { Task } from "../data/records";
import { activationOf, anchorFrom } from "../morph/anchor";
import { useServices } from "../services/pageServices";
import type { MorphAnchor } from "../ui/morphAnchor";
import { BriefPinItem, KeepPrivateItem } from "../taskrow/MenuItems";
import { setMark } from "../taskrow/taskActions";
import { ContextMenu, MenuItem } from "../ui/ContextMenu";
import { addSubtask } from "./listActions";
import { SectionMenu } from "./SectionMenu";
import type { SectionMove } from "./useSectionMove";

export interface ItemMenuProps {
  at: { x: number; y: number };
  task: Task;
  move: SectionMove;
  onClose: () => void;
  onOpenDialog: (task: Task, anchor: MorphAnchor) => void;
  onAutoEdit: (id: string) => void;
}

const MARKS = ["No mark", "!", "!!", "!!!"];

export function ItemMenu({ at, task, move, onClose, onOpenDialog, onAutoEdit }: ItemMenuProps) {
  const { structuring, telemetry } = useServices();
  const then = (work: () => void) => () => {
    onClose();
    work();
  };
  return (
    <ContextMenu x={at.x} y={at.y} onClose={onClose} label={task.title}>
      <p className="vl-menu-head" aria-hidden="true">
        {task.title}
      </p>
      {task.kind === "heading" ? (
        <SectionMenu heading={task} move={move} onClose={onClose} onAutoEdit={onAutoEdit} />
      ) : (
        <>
          <MenuItem
            onSelect={(event) => {
              onOpenDialog(task, anchorFrom(event.currentTarget, activationOf(event)));
              onClose();
            }}
          >
            Task settings…
          </MenuItem>
          {task.parentId ? null : <MenuItem onSelect={then(() => void addSubtask(task, telemetry))}>Add subtask</MenuItem>}
          <MenuItem onSelect={then(() => structuring.enqueue(task.id))}>Fill it in with AI</MenuItem>
          <BriefPinItem task={task} onChosen={onClose} />
          <KeepPrivateItem task={task} onChosen={onClose} />
          <div className="vl-menu-marks" role="group" aria-label="Mark">
            {MARKS.map((label, flag) => (
              <MenuItem key={flag} onSelect={then(() => void setMark(task.id, flag, telemetry))}>
                {label}
              </MenuItem>
            ))}
          </div>
        </>
      )}
    </ContextMenu>
  );
}
