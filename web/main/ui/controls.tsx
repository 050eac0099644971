// The settings page's building blocks: the on/off switch, a row, a section.
import type { ReactNode } from "react";

/** A switch button whose label, "On" or "Off", is also its accessible name. */
export function Switch({ checked, onChange, disabled = false }: { checked: boolean; onChange: (next: boolean) => void; disabled?: boolean }) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      className={`vl-switch${checked ? " is-on" : ""}`}
      disabled={disabled}
      onClick={() => onChange(!checked)}
    >
      <span className="vl-switch-track" aria-hidden="true">
        <span className="vl-switch-knob" />
      </span>
      <span className="vl-switch-label">{checked ? "On" : "Off"}</span>
    </button>
  );
}

/** One setting: its title and notes on the left, its control on the right. */
export function SettingRow({ title, notes = [], children }: { title: string; notes?: ReactNode[]; children?: ReactNode }) {
  return (
    <div className="vl-settings-row">
      <div className="vl-settings-row-text">
        <span className="vl-settings-row-title">{title}</span>
        {notes.filter(Boolean).map((note, i) => (
          <p key={i} className="vl-settings-note">
            {note}
          </p>
        ))}
      </div>
      {children !== undefined ? <div className="vl-settings-row-control">{children}</div> : null}
    </div>
  );
}

export function SettingSection({ title, note, children }: { title?: string; note?: ReactNode; children?: ReactNode }) {
  return (
    <section className="vl-settings-section">
      {title ? <h2 className="vl-settings-section-title">{title}</h2> : null}
      {note ? <p className="vl-settings-note">{note}</p> : null}
      {children}
    </section>
  );
}

/** A row of choices where exactly one is on (the layout, the panel's resting state). */
export function RadioChoices<T extends string>({
  label,
  value,
  choices,
  onPick,
}: {
  label: string;
  value: T;
  choices: ReadonlyArray<{ value: T; label: string }>;
  onPick: (value: T) => void;
}) {
  return (
    <div role="radiogroup" aria-label={label} className="vl-settings-choices">
      {choices.map((choice) => (
        <button
          key={choice.value}
          type="button"
          role="radio"
          aria-checked={choice.value === value}
          className={`vl-settings-choice${choice.value === value ? " is-on" : ""}`}
          onClick={() => onPick(choice.value)}
        >
          {choice.label}
        </button>
      ))}
    </div>
  );
}
