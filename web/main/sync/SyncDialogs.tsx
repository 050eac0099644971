// The questions binding a device's data to an account asks: modal dialogs over a backdrop,
// labelled by their titles, with the focus on the default choice.
import { useId, useRef } from "react";
import { useFocusTrap } from "../ui/useFocusTrap";

interface Choice {
  label: string;
  onChoose(): void;
  isDefault?: boolean;
}

function SyncDialog({ title, text, choices, busy, onEscape }: { title: string; text: string; choices: Choice[]; busy: boolean; onEscape?: () => void }) {
  const box = useRef<HTMLDivElement>(null);
  const titleId = useId();
  useFocusTrap(box, { initial: { selector: ".is-default" }, onEscape });
  return (
    <div className="vl-sync-dialog-backdrop">
      <div ref={box} className="vl-sync-dialog" role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <h3 id={titleId}>{title}</h3>
        <p>{text}</p>
        <div className="vl-sync-dialog-actions">
          {choices.map((c) => (
            <button key={c.label} type="button" className={c.isDefault ? "is-default" : undefined} disabled={busy} onClick={c.onChoose}>
              {c.label}
            </button>
          ))}
        </div>
      </div>
    </div>
  );
}

const tasks = (n: number) => `${n} local task${n === 1 ? "" : "s"}`;

export function CollisionDialog(props: { localTasks: number; serverTasks: number; busy: boolean; onMerge(): void; onFresh(): void }) {
  return (
    <SyncDialog
      title="Both sides have tasks"
      text={`This device has ${tasks(props.localTasks)}; your account already holds ${props.serverTasks}. Merge them in, or start this device fresh from your account?`}
      busy={props.busy}
      choices={[
        { label: "Merge them in", onChoose: props.onMerge, isDefault: true },
        { label: "Start fresh (local backed up)", onChoose: props.onFresh },
      ]}
    />
  );
}

export function UploadChoiceDialog(props: { localTasks: number; busy: boolean; onUpload(): void; onKeepLocal(): void }) {
  return (
    <SyncDialog
      title="Upload existing tasks?"
      text={`This device has ${tasks(props.localTasks)}. Upload them to this account, or keep them local only?`}
      busy={props.busy}
      choices={[
        { label: "Upload to this account", onChoose: props.onUpload, isDefault: true },
        { label: "Keep local only", onChoose: props.onKeepLocal },
      ]}
    />
  );
}

export function OwnerSwitchDialog(props: { busy: boolean; onDiscard(): void; onKeepLocal(): void }) {
  const { busy, onKeepLocal } = props;
  return (
    <SyncDialog
      title="This device belongs to another account"
      text="To use this account, back up and discard this device's existing tasks. Otherwise keep them untouched and cancel sign-in. Accounts cannot be merged here."
      busy={busy}
      onEscape={() => {
        if (!busy) onKeepLocal();
      }}
      choices={[
        { label: "Back up and discard local tasks", onChoose: props.onDiscard },
        { label: "Keep local and cancel", onChoose: onKeepLocal, isDefault: true },
      ]}
    />
  );
}
