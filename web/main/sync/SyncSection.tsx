// The "Sync" section: turning sync on (sign-in by an e-mailed code or a password, or a new
// account), the questions that binding this device's data to an account asks, the status while
// sync is on, and sign-out. Every action holds the section busy and shows a failure's text.
import { useState } from "react";
import { useStore } from "../data/store";
import {
  answerOwnerSwitch,
  configureSyncProject,
  connectWithChoice,
  continueAfterSignIn,
  signOutAndTurnOff,
  TEXTS,
  type ConnectMode,
} from "./account";
import { createAccount, sendCode, signInWithPassword, verifyCode } from "./authCalls";
import { useServices } from "../services/pageServices";
import { syncStatusLine } from "./statusLine";
import { CollisionDialog, OwnerSwitchDialog, UploadChoiceDialog } from "./SyncDialogs";
import { errorText } from "./syncRun";
import "./sync.css";

/** Where the password view sends people who forgot theirs. */
export const SUPPORT_EMAIL = "help@yoxel.app";
const EMAIL_PLACEHOLDER = "you@example.com";

export const SYNC_TEXTS = {
  off: "Off. Tasks live only on this device. Turn it on and your other devices share the same list.",
  emailSent:
    "Email sent. Enter the one-time code from it (if the email only shows a link, the template needs {{ .Token }} — or use a password instead).",
  forgotPassword: `Password reset by email isn't available yet. Write to ${SUPPORT_EMAIL}, or create a new account.`,
  cancelled: "Sign-in cancelled. Local tasks are untouched.",
  signedOut: "Sync is off. This device keeps a detached copy of everything.",
  notConnected: "Not connected.",
} as const;

type View = "off" | "email" | "code" | "password" | "collision" | "local-choice" | "owner-switch" | "on";

export function SyncSection() {
  const { sync: engine, telemetry } = useServices();
  const { hosted } = engine;
  const sync = useStore((s) => s.sync);
  // Sync turned itself off for want of a sign-in: the section is "off", saying why.
  const stoppedFor = sync.syncStatus === "disabled" && sync.syncError ? sync.syncError : null;
  const [view, setView] = useState<View>(() => (useStore.getState().sync.syncStatus === "disabled" ? "off" : "on"));
  const [email, setEmail] = useState("");
  const [code, setCode] = useState("");
  const [password, setPassword] = useState("");
  const [creating, setCreating] = useState(false);
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<string | null>(stoppedFor);
  const [shownStop, setShownStop] = useState(stoppedFor);
  if (stoppedFor !== shownStop) {
    setShownStop(stoppedFor);
    if (stoppedFor !== null && view === "on") {
      setView("off");
      setMessage(stoppedFor);
    }
  }
  const [counts, setCounts] = useState<{ serverTasks: number; localTasks: number } | null>(null);
  const [host, setHost] = useState("");

  const act = (work: () => Promise<void>) => async () => {
    if (busy) return;
    setBusy(true);
    setMessage(null);
    try {
      await work();
    } catch (error) {
      setMessage(errorText(error));
    } finally {
      setBusy(false);
    }
  };

  const afterSignIn = async () => {
    setPassword("");
    const next = await continueAfterSignIn(engine, telemetry, email.trim());
    if (next.view === "collision" || next.view === "local-choice") setCounts({ serverTasks: next.serverTasks, localTasks: next.localTasks });
    setView(next.view);
  };

  const setUp = act(async () => {
    const result = await configureSyncProject(engine);
    if (!result.ok) throw new Error(result.reason);
    setHost(result.host);
    setView("email");
  });
  const emailCode = act(async () => {
    if (email.trim() === "") return;
    await sendCode(hosted, email.trim());
    setView("code");
    setMessage(SYNC_TEXTS.emailSent);
  });
  const verify = act(async () => {
    if (!hosted.syncClient()) throw new Error(SYNC_TEXTS.notConnected);
    await verifyCode(hosted, email.trim(), code.trim());
    await telemetry.track("sign_in");
    await afterSignIn();
  });
  const passwordSignIn = act(async () => {
    if (creating) {
      await createAccount(hosted, email.trim(), password);
      await telemetry.track("account_created");
    } else {
      await signInWithPassword(hosted, email.trim(), password);
      await telemetry.track("sign_in");
    }
    await afterSignIn();
  });
  const choose = (mode: ConnectMode, lost: string) =>
    act(async () => {
      await connectWithChoice(engine, telemetry, mode, email.trim(), lost);
      setCounts(null);
      setView("on");
    });
  const keepLocal = act(async () => {
    await answerOwnerSwitch(engine, telemetry, "keep-local", email.trim());
    setView("off");
    setMessage(SYNC_TEXTS.cancelled);
  });
  const discardLocal = act(async () => {
    await answerOwnerSwitch(engine, telemetry, "discard-local", email.trim());
    setView("on");
  });
  const syncNow = act(() => engine.runSync());
  const signOutNow = act(async () => {
    await signOutAndTurnOff(engine);
    setView("off");
    setMessage(SYNC_TEXTS.signedOut);
  });

  const signingInTo = <p className="vl-sync-host">Signing in to: {host}</p>;
  const emailField = (
    <label className="vl-sync-field">
      Email
      <input type="email" value={email} placeholder={EMAIL_PLACEHOLDER} autoComplete="email" onChange={(e) => setEmail(e.target.value)} />
    </label>
  );
  const toPassword = (
    <button type="button" disabled={busy} onClick={() => setView("password")}>
      Use a password instead
    </button>
  );

  return (
    <section className="vl-settings-section vl-sync">
      <h2>Sync</h2>
      {view === "off" && (
        <>
          <p className="vl-sync-note">{SYNC_TEXTS.off}</p>
          <button type="button" disabled={busy} onClick={setUp}>
            Set up sync
          </button>
        </>
      )}
      {view === "email" && (
        <>
          {signingInTo}
          {emailField}
          <div className="vl-sync-actions">
            <button type="button" disabled={busy || email.trim() === ""} onClick={emailCode}>
              Email me a code
            </button>
            {toPassword}
          </div>
        </>
      )}
      {view === "code" && (
        <>
          {signingInTo}
          <label className="vl-sync-field">
            One-time code
            <input inputMode="numeric" autoComplete="one-time-code" value={code} placeholder="6-digit code from the email" onChange={(e) => setCode(e.target.value)} />
          </label>
          <div className="vl-sync-actions">
            <button type="button" disabled={busy || code.trim() === ""} onClick={verify}>
              Verify
            </button>
            {toPassword}
          </div>
        </>
      )}
      {view === "password" && (
        <>
          {signingInTo}
          {emailField}
          <label className="vl-sync-field">
            Password
            <input type="password" value={password} autoComplete={creating ? "new-password" : "current-password"} onChange={(e) => setPassword(e.target.value)} />
          </label>
          <div className="vl-sync-actions">
            <button type="button" disabled={busy || email.trim() === "" || password === ""} onClick={passwordSignIn}>
              {creating ? "Create account" : "Sign in"}
            </button>
            <button type="button" disabled={busy} onClick={() => setCreating((c) => !c)}>
              {creating ? "I have an account" : "Create account"}
            </button>
            <button type="button" disabled={busy} onClick={() => setMessage(SYNC_TEXTS.forgotPassword)}>
              Forgot password
            </button>
          </div>
        </>
      )}
      {view === "on" && (
        <>
          <p className="vl-sync-status" role="status">
            {syncStatusLine(sync)}
          </p>
          <div className="vl-sync-actions">
            <button type="button" disabled={busy} onClick={syncNow}>
              Sync now
            </button>
            <button type="button" disabled={busy} onClick={signOutNow}>
              Sign out &amp; turn off
            </button>
          </div>
        </>
      )}
      {message !== null && (
        <p className="vl-sync-message" role="alert">
          {message}
        </p>
      )}
      {view === "collision" && counts && (
        <CollisionDialog
          localTasks={counts.localTasks}
          serverTasks={counts.serverTasks}
          busy={busy}
          onMerge={choose("merge", TEXTS.sessionLostCollision)}
          onFresh={choose("fresh", TEXTS.sessionLostCollision)}
        />
      )}
      {view === "local-choice" && counts && (
        <UploadChoiceDialog
          localTasks={counts.localTasks}
          busy={busy}
          onUpload={choose("local-upload", TEXTS.sessionLost)}
          onKeepLocal={choose("skip-upload", TEXTS.sessionLost)}
        />
      )}
      {view === "owner-switch" && <OwnerSwitchDialog busy={busy} onDiscard={discardLocal} onKeepLocal={keepLocal} />}
    </section>
  );
}
