// Finishing onboarding: the flag is stored, then set in the store (which closes the overlay).
import { saveSetting } from "../data/settings";
import { useStore } from "../data/store";

/** Stores `onboardingDone` and then sets it in the store; rejects (store unchanged) when the write fails. */
export async function markOnboardingDone(): Promise<void> {
  await saveSetting("onboardingDone", true);
  useStore.getState().setSettings({ onboardingDone: true });
}

/** Stores `tutorialDone` (a failure is logged) and sets it in the store either way. */
export async function markTutorialDone(): Promise<void> {
  try {
    await saveSetting("tutorialDone", true);
  } catch (error) {
    console.error("tutorial: could not remember that the tour was finished", error);
  }
  useStore.getState().setSettings({ tutorialDone: true });
}
