// The workspace's right-click menu, headed by the item's title: the section menu for a heading;
// for a task its in-place edits, the AI fill-in, the day, the brief and privacy entries, the
// detail and Delete. Every entry closes the menu first and acts on the task as the store holds it
// then (nothing when it has gone meanwhile).
import { SectionMenu } from "../caselist/SectionMenu";
import type { SectionMove } from "../caselist/useSectionMove";
import type { Task } from "../data/records";
import { useStore } from "../data/store";
import { useServices } from "../services/pageServices";
import { BriefPinItem, KeepPrivateItem } from "../taskrow/MenuItems";
import { ContextMenu, MenuItem, MenuRule } from "../ui/ContextMenu";
import type { MorphAnchor } from "../ui/morphAnchor";
import { addToMyDay, deleteWithUndo } from "./actions";
import type { EditField } from "./GoldenRow";
import { openAnchor } from "./GoldenRow";

export interface WorkspaceMenuProps {
  at: { x: number; y: number };
  task: Task;
  move: SectionMove;
  detailId: string | null;
  onClose: () => void;
  onEdit: (id: string, field: EditField) => void;
  onRenameSection: (id: string) => void;
  onOpen: (task: Task, anchor: MorphAnchor) => void;
  closeDetailNow: () => void;
}

export function WorkspaceMenu({ at, task, move, detailId, onClose, onEdit, onRenameSection, onOpen, closeDetailNow }: WorkspaceMenuProps) {
  const { structuring, telemetry } = useServices();
  const act = (work: (current: Task) => void) => () => {
    onClose();
    const current = useStore.getState().tasks.find((t) => t.id === task.id);
    if (current) work(current);
  };
  const remove = act((current) => {
    if (detailId === current.id) closeDetailNow();
    void deleteWithUndo(current, telemetry);
  });
  return (
    <ContextMenu x={at.x} y={at.y} onClose={onClose} label={task.title}>
      <p className="vl-menu-head" aria-hidden="true">
        {task.title}
      </p>
      {task.kind === "heading" ? (
        <SectionMenu
          heading={task}
          move={move}
          onClose={onClose}
          onAutoEdit={(id) => (id === task.id ? onRenameSection(id) : onEdit(id, "title"))}
        />
      ) : (
        <>
          <MenuItem onSelect={act((t) => onEdit(t.id, "title"))}>Rename</MenuItem>
          <MenuItem onSelect={act((t) => onEdit(t.id, "notes"))}>Edit the note</MenuItem>
          <MenuRule />
          <MenuItem onSelect={act((t) => structuring.enqueue(t.id))}>Fill it in with AI</MenuItem>
          <MenuItem onSelect={act((t) => void addToMyDay(t, telemetry))}>Add to my day</MenuItem>
          <BriefPinItem task={task} onChosen={onClose} />
          <KeepPrivateItem task={task} onChosen={onClose} />
          <MenuItem
            onSelect={(event) => {
              const anchor = openAnchor(event);
              act((t) => onOpen(t, anchor))();
            }}
          >
            Open details…
          </MenuItem>
          <MenuRule />
          <MenuItem danger onSelect={remove}>
            Delete
          </MenuItem>
        </>
      )}
    </ContextMenu>
  );
}
