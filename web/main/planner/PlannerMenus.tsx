// The day planner's two right-click menus: a block's (open, done, brief, privacy, length, move to
// tomorrow, take off the day) and an empty slot's (plan one of the pool's tasks at the time
// clicked).
import type { Task } from "../data/records";
import { hhmmOfMinutes } from "../dates/times";
import { BriefPinItem, KeepPrivateItem } from "../taskrow/MenuItems";
import { ContextMenu, MenuItem, MenuRule } from "../ui/ContextMenu";
import { changeLength, moveToTomorrow, setDone, unplan } from "./plannerActions";
import { useServices } from "../services/pageServices";

const logged = (what: string) => (error: unknown) => console.error(`planner: could not ${what}`, error);

export interface BlockMenuProps {
  x: number;
  y: number;
  task: Task;
  onClose: () => void;
  onOpenProject: (task: Task) => void;
}

/**
 * The block menu. The brief and privacy entries close it; the others leave it open, so a block can
 * be lengthened step by step, until the user dismisses it.
 */
export function BlockMenu({ x, y, task, onClose, onOpenProject }: BlockMenuProps) {
  const { telemetry } = useServices();
  const done = task.status === "done";
  return (
    <ContextMenu x={x} y={y} onClose={onClose} label={task.title}>
      <MenuItem onSelect={() => onOpenProject(task)}>Open project</MenuItem>
      <MenuItem onSelect={() => void setDone(task.id, !done, telemetry).catch(logged("save the task"))}>{done ? "Mark not done" : "Mark done"}</MenuItem>
      <BriefPinItem task={task} onChosen={onClose} />
      <KeepPrivateItem task={task} onChosen={onClose} />
      <MenuRule />
      <MenuItem onSelect={() => void changeLength(task.id, 1).catch(logged("save the task"))}>15 minutes longer</MenuItem>
      <MenuItem onSelect={() => void changeLength(task.id, -1).catch(logged("save the task"))}>15 minutes shorter</MenuItem>
      <MenuItem onSelect={() => void moveToTomorrow(task.id).catch(logged("save the task"))}>Move to tomorrow</MenuItem>
      <MenuRule />
      <MenuItem danger onSelect={() => void unplan(task.id).catch(logged("save the task"))}>
        Take off the day
      </MenuItem>
    </ContextMenu>
  );
}

/** How many pool tasks the slot menu offers. */
export const SLOT_MENU_MAX = 8;

export interface SlotMenuProps {
  x: number;
  y: number;
  /** The clicked time, minutes of the day, snapped to the quarter hour. */
  minutes: number;
  pool: readonly Task[];
  onClose: () => void;
  onPlan: (task: Task, minutes: number) => void;
}

/** The slot menu: the first pool tasks, each planned at the clicked time when chosen. */
export function SlotMenu({ x, y, minutes, pool, onClose, onPlan }: SlotMenuProps) {
  const time = hhmmOfMinutes(minutes);
  return (
    <ContextMenu x={x} y={y} onClose={onClose} label={`Plan at ${time}`}>
      {pool.slice(0, SLOT_MENU_MAX).map((task) => (
        <MenuItem
          key={task.id}
          onSelect={() => {
            onClose();
            onPlan(task, minutes);
          }}
        >
          {`Plan “${task.title}” at ${time}`}
        </MenuItem>
      ))}
    </ContextMenu>
  );
}
