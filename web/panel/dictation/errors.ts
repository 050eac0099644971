// What can go wrong in a dictation, as the panel tells it: the back end answers failures as texts
// holding a code ("NO_SPEECH", "NO_MODEL", "NO_DEVICE", "ENGINE_MISSING"); they become these
// classes, and each class one of the five texts the user sees.

/** Too short, too quiet, or nothing heard. */
export class NoSpeechError extends Error {
  override name = "NoSpeechError";
}

/** No voice model is installed. */
export class ModelMissingError extends Error {
  override name = "ModelMissingError";
}

/** No microphone, or no dictation in this build ("ENGINE_MISSING"). */
export class NoDeviceError extends Error {
  override name = "NoDeviceError";
}

/** A step out of order, such as stopping while not recording (the preview's stub). */
export class DictationStateError extends Error {
  override name = "DictationStateError";
}

/** A failure's text: the failure itself when it is a text, else its message, else its text form. */
export function failureText(failure: unknown): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error) return failure.message;
  const message = (failure as { message?: unknown } | null)?.message;
  return typeof message === "string" ? message : String(failure);
}

/** The error class a failure's text names; any other failure becomes a plain error with the text. */
export function classifyDictationError(failure: unknown): Error {
  const text = failureText(failure);
  if (text.includes("NO_SPEECH")) return new NoSpeechError(text);
  if (text.includes("NO_MODEL")) return new ModelMissingError(text);
  if (text.includes("ENGINE_MISSING") || text.includes("NO_DEVICE")) return new NoDeviceError(text);
  return new Error(text);
}

export const DICTATION_TEXTS = {
  noSpeech: "Didn’t catch that.",
  noModel: "The voice model isn’t installed yet.",
  noEngine: "Dictation isn’t installed in this build.",
  noMicrophone: "No microphone available.",
  failed: "That didn’t record. Nothing was saved.",
} as const;

/** The user's text for a dictation failure. */
export function dictationErrorText(error: unknown): string {
  if (error instanceof NoSpeechError) return DICTATION_TEXTS.noSpeech;
  if (error instanceof ModelMissingError) return DICTATION_TEXTS.noModel;
  if (error instanceof NoDeviceError) return error.message.includes("ENGINE_MISSING") ? DICTATION_TEXTS.noEngine : DICTATION_TEXTS.noMicrophone;
  return DICTATION_TEXTS.failed;
}
