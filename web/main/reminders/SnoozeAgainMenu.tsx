// "Snooze again" in the check-in dialog: a small menu of how long to snooze for.
import { useEffect, useRef, useState } from "react";
import { minutesUntil, minutesUntilTomorrowNine } from "./checkinTime";

export function SnoozeAgainMenu({ onCommit }: { onCommit: (minutes: number) => void }) {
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
    <div className="vl-snooze" ref={menu}>
      <button
        type="button"
        className="vl-snooze-trigger"
        aria-label="Snooze again"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
      >
        Snooze again <span className="vl-snooze-arrow">▾</span>
      </button>
      {open ? (
        <div className="vl-snooze-panel" onPointerDown={(e) => e.stopPropagation()} onClick={(e) => e.stopPropagation()}>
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
                const at = new Date(e.currentTarget.value); // local time, as the field shows it
                if (Number.isFinite(at.getTime())) choose(minutesUntil(at, new Date()));
              }}
            />
          </label>
        </div>
      ) : null}
    </div>
  );
}
