// Settings, AI: where tasks go, the chat and autofill switches, the model, the filling-in jobs and
// the user's own key.
import { useMemo, useState } from "react";
import { FREE_MODELS } from "../ai/models";
import { structuringJobs } from "../capture/structuringJobs";
import { useStore } from "../data/store";
import { SettingRow, SettingSection, Switch } from "../ui/controls";
import { writeSetting } from "../preferences/settingsWrites";
import { useApiKey, type KeyStatus } from "./useApiKey";

const KEY_STATUS: Record<KeyStatus, string> = {
  checking: "Checking key status.",
  stored: "A key is stored.",
  missing: "No key configured.",
};

export function AiTab() {
  const chatCapture = useStore((s) => s.settings.chatCapture);
  const autofillDefault = useStore((s) => s.settings.autofillDefault);
  const aiModel = useStore((s) => s.settings.aiModel);
  return (
    <>
      <SettingSection
        title="Where your tasks go"
        note={
          <>
            Yoxel's AI runs on a model hosted by someone else, the same as any AI assistant you use in a browser. Anything it
            reads leaves your computer. Don't put passwords, card numbers or medical details in a task — and if something is
            already there, right-click it and choose <strong>Keep private</strong>.
          </>
        }
      />
      <SettingSection>
        <SettingRow title="Chat capture" notes={["Adds a Chat tab where you talk to Yoxel."]}>
          <Switch checked={chatCapture} onChange={(on) => writeSetting("chatCapture", on)} />
        </SettingRow>
        <SettingRow title="Autofill by default">
          <Switch checked={autofillDefault} onChange={(on) => writeSetting("autofillDefault", on)} />
        </SettingRow>
        <SettingRow title="Model" notes={["Applies to your own key; signed-in AI picks automatically."]}>
          <select
            className="vl-settings-select"
            aria-label="Model"
            value={aiModel}
            onChange={(event) => writeSetting("aiModel", event.target.value)}
          >
            {FREE_MODELS.map((model) => (
              <option key={model.id} value={model.id}>
                {model.label}
              </option>
            ))}
          </select>
        </SettingRow>
      </SettingSection>
      <PendingJobs />
      <OwnKey />
    </>
  );
}

function PendingJobs() {
  const tasks = useStore((s) => s.tasks);
  const jobs = useMemo(() => tasks.filter((t) => t.structuring !== "none"), [tasks]);
  return (
    <SettingSection title="Pending AI jobs">
      {jobs.length === 0 ? (
        <p className="vl-settings-note">No AI jobs running or failed.</p>
      ) : (
        <ul className="vl-settings-jobs">
          {jobs.map((task) => (
            <li key={task.id} className="vl-settings-job">
              <span className="vl-settings-job-title">{task.title}</span>
              {task.structuring === "running" ? (
                <span className="vl-badge">structuring…</span>
              ) : (
                <button type="button" className="vl-settings-btn" onClick={() => structuringJobs.enqueue(task.id)}>
                  failed — retry
                </button>
              )}
            </li>
          ))}
        </ul>
      )}
    </SettingSection>
  );
}

function OwnKey() {
  const key = useApiKey();
  const [text, setText] = useState("");
  const trimmed = text.trim();
  const save = async () => {
    if (await key.save(trimmed)) setText("");
  };
  return (
    <SettingSection title="Your own OpenRouter key">
      <p className="vl-settings-note">
        Optional — used when signed out. {KEY_STATUS[key.status]}
      </p>
      <div className="vl-settings-key">
        <input
          type="password"
          className="vl-settings-input"
          placeholder="OpenRouter API key"
          aria-label="OpenRouter API key"
          autoComplete="off"
          value={text}
          onChange={(event) => {
            setText(event.target.value);
            key.typed();
          }}
        />
        <button type="button" className="vl-settings-btn" disabled={trimmed === ""} onClick={() => void save()}>
          Save
        </button>
      </div>
      {key.justStored ? <p className="vl-settings-note">Key stored.</p> : null}
    </SettingSection>
  );
}
