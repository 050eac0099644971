// The first launch's offer: create an account or sign in, or skip and stay local. It finishes by
// remembering `onboardingDone`; it also finishes by itself once sync starts (a sign-in did it).
import { useCallback, useEffect, useRef, useState } from "react";
import { useStore } from "../data/store";
import { useServices } from "../services/pageServices";
import { SyncSection } from "../sync/SyncSection";
import { useFocusTrap } from "../ui/useFocusTrap";
import { markOnboardingDone } from "./onboardingActions";
import "../ui/button.css";
import "./onboarding.css";

export function OnboardingOverlay() {
  const [step, setStep] = useState<"choice" | "auth">("choice");
  const [busy, setBusy] = useState(false);
  const busyNow = useRef(false);
  const mounted = useRef(true);
  const syncStatus = useStore((s) => s.sync.syncStatus);
  const dialog = useRef<HTMLDivElement>(null);
  const { telemetry } = useServices();
  useFocusTrap(dialog, {
    refocusKey: step,
    // Escape goes back from the sign-in; on the first step it does nothing (and closes nothing below).
    onEscape: () => {
      if (step === "auth" && !busyNow.current) setStep("choice");
    },
  });

  useEffect(() => {
    mounted.current = true;
    void telemetry.track("onboarding_seen");
    return () => {
      mounted.current = false;
    };
  }, [telemetry]);

  const finish = useCallback(async () => {
    if (busyNow.current) return;
    busyNow.current = true;
    setBusy(true);
    try {
      // The store change closes the overlay; once it has gone, a late answer changes nothing here.
      await markOnboardingDone();
    } catch (error) {
      console.error("onboarding: could not remember that onboarding is done", error);
      busyNow.current = false;
      if (mounted.current) setBusy(false);
    }
  }, []);

  useEffect(() => {
    if (syncStatus !== "disabled") void finish();
  }, [syncStatus, finish]);

  return (
    <div className="vl-overlay vl-onboarding" role="dialog" aria-modal="true" aria-label="Account setup" ref={dialog}>
      <div className="vl-onboarding-col">
        {step === "choice" ? (
          <>
            <div className="vl-onboarding-wordmark">Yoxel</div>
            <p className="vl-onboarding-copy">A briefing of what matters, every time you sit down.</p>
            <div className="vl-onboarding-actions">
              <button type="button" className="vl-pill vl-onboarding-primary" disabled={busy} onClick={() => setStep("auth")}>
                Create account or sign in
              </button>
              <button type="button" className="vl-pill vl-onboarding-secondary" disabled={busy} onClick={() => void finish()}>
                Skip for now
              </button>
            </div>
            <p className="vl-onboarding-footnote">Local-only. You can sign in anytime in Settings → Sync — AI features need an account.</p>
          </>
        ) : (
          <>
            <button type="button" className="vl-pill vl-onboarding-back" disabled={busy} onClick={() => setStep("choice")}>
              Back
            </button>
            <div className="vl-onboarding-auth">
              <SyncSection />
            </div>
          </>
        )}
      </div>
    </div>
  );
}
