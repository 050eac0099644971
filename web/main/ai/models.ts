// The own-key route's free models in trial order, and the cool-downs of models that failed: a
// model still cooling down is tried last, not skipped.

export interface FreeModel {
  readonly id: string;
  /** What the Settings page shows in its model list. */
  readonly label: string;
}

export const FREE_MODELS: readonly FreeModel[] = Object.freeze([
  { id: "openai/gpt-oss-20b:free", label: "GPT-OSS 20B (default)" },
  { id: "nvidia/nemotron-3-super-120b-a12b:free", label: "Nemotron 3 Super 120B" },
  { id: "google/gemma-4-31b-it:free", label: "Gemma 4 31B" },
  { id: "google/gemma-4-26b-a4b-it:free", label: "Gemma 4 26B" },
]);

export const DEFAULT_MODEL = FREE_MODELS[0].id;

export const COOLDOWN_MS = {
  rateLimited: 300_000,
  gone: 21_600_000,
  unwell: 60_000,
} as const;

/** How long a model that failed with `status` is tried last; null leaves the table as it is. */
export function cooldownFor(status: number | undefined): number | null {
  if (status === undefined) return null;
  if (status === 429) return COOLDOWN_MS.rateLimited;
  if (status === 400 || status === 404) return COOLDOWN_MS.gone;
  if (status === 408 || status >= 500) return COOLDOWN_MS.unwell;
  return null;
}

/**
 * The models to try for `preferred`: all four for none; a listed model and those after it; an
 * unlisted one first, then all four. Models whose cool-down (`until`, ms since the epoch) ends
 * after `now` move to the end, keeping their order.
 */
export function modelOrder(preferred: string, cooldowns: ReadonlyMap<string, number>, now: number): string[] {
  const ids = FREE_MODELS.map((m) => m.id);
  const at = ids.indexOf(preferred);
  const wanted = !preferred ? ids : at >= 0 ? ids.slice(at) : [preferred, ...ids];
  const cooling = (id: string) => (cooldowns.get(id) ?? 0) > now;
  return [...wanted.filter((id) => !cooling(id)), ...wanted.filter(cooling)];
}
