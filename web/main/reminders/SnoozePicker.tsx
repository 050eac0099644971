// A snooze choice under a trigger button: 30 minutes, 3 hours, tomorrow at 9:00, or a chosen
// local date and time. The check-in dialog ("Snooze again") and the task settings dialog
// ("Snooze") both use it. Escape or a press outside closes the panel; clicks on the trigger and
// inside the panel stay here, so the row or dialog behind never sees them.
import { useEffect, useRef, useState, type ReactNode, type SyntheticEvent } from "react";
import { minutesUntil, minutesUntilTomorrowNine } from "../tasks/checkinTime";
import "./snooze.css";

export interface SnoozePickerProps {
  /** The trigger's text (a "▾" mark follows it). */
  children: ReactNode;
  label: string;
  /** Called with the minutes chosen (at least 1 for a custom time in the past). */
  onCommit: (minutes: number) => void;
}

const stop = (event: SyntheticEvent) => event.stopPropagation();

export function SnoozePicker({ children, label, onCommit }: SnoozePickerProps) {
  const [open, setOpen] = useState(false);
  const menu = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.stopPropagation();
        setOpen(false);
      }
    };
    const onPointer = (event: PointerEvent) => {
      if (menu.current && !menu.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("keydown", onKey, true);
    document.addEventListener("pointerdown", onPointer, true);
    return () => {
      document.removeEventListener("keydown", onKey, true);
      document.removeEventListener("pointerdown", onPointer, true);
    };
  }, [open]);

  const choose = (minutes: number) => {
    setOpen(false);
    onCommit(minutes);
  };

  return (
    <div className="vl-snooze" ref={menu} onClick={stop}>
      <button type="button" className="vl-snooze-trigger" aria-label={label} aria-expanded={open} onClick={() => setOpen((o) => !o)}>
        {children} <span className="vl-snooze-arrow">▾</span>
      </button>
      {open ? (
        <div className="vl-snooze-panel" onPointerDown={stop}>
          <button type="button" onClick={() => choose(30)}>
            30 min
          </button>
          <button type="button" onClick={() => choose(180)}>
            3 hours
          </button>
          <button type="button" onClick={() => choose(minutesUntilTomorrowNine(new Date()))}>
            Tomorrow 9:00
          </button>
          <label>
            Custom
            <input
              type="datetime-local"
              className="vl-snooze-custom"
              onChange={(e) => {
                const at = new Date(e.currentTarget.value); // no offset: read as local time, as the field shows it
                if (Number.isFinite(at.getTime())) choose(minutesUntil(at, new Date()));
              }}
            />
          </label>
        </div>
      ) : null}
    </div>
  );
}
