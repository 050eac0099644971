// A section's name in the workspace's own order, edited where it stands: Enter leaves the field,
// and leaving it with a new name renames the heading.
import { useLayoutEffect, useRef, useState } from "react";
import { LIMITS } from "../data/limits";
import type { Task } from "../data/records";
import { updateTask } from "../tasks/taskOps";
import { leaveOnEnter, typedName } from "./textRules";

export interface SectionHeadingProps {
  heading: Task;
  /** Take the focus, with the text selected (the menu's rename); `onFocused` says it was taken. */
  focus: boolean;
  onFocused: () => void;
}

export function SectionHeading({ heading, focus, onFocused }: SectionHeadingProps) {
  const [typed, setTyped] = useState<string | null>(null);
  const field = useRef<HTMLInputElement>(null);
  useLayoutEffect(() => {
    if (!focus || !field.current) return;
    field.current.focus();
    field.current.select();
    onFocused();
  }, [focus, onFocused]);
  const leave = () => {
    if (typed === null) return;
    const title = typedName(typed, heading.title, LIMITS.taskTitle);
    setTyped(null);
    if (title !== null) void updateTask(heading.id, { title });
  };
  return (
    <input
      ref={field}
      className="g-section-name"
      aria-label="Section name"
      spellCheck={false}
      value={typed ?? heading.title}
      onChange={(e) => setTyped(e.currentTarget.value)}
      onKeyDown={leaveOnEnter}
      onBlur={leave}
    />
  );
}
