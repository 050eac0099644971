// Whether local changes to synced records are queued for sync now, and for which account. The
// capture belongs to the page's database handle (`DataHandle.outbox`): sync turns it on for the
// signed-in account and off again, every repository write reads it, and a new handle (a new page,
// a test's database) starts with it off.

export interface CaptureTarget {
  /** The owner key of the account the queued rows are made for. */
  ownerKey: string;
  /** Run after each queued change (sync asks for a run). */
  onChange: () => void;
}

export interface OutboxCapture {
  /** Turns the capture on for `target`, or off with null. */
  set(target: CaptureTarget | null): void;
  /** The capture now (null while off). */
  current(): CaptureTarget | null;
}

export function createOutboxCapture(): OutboxCapture {
  let target: CaptureTarget | null = null;
  return {
    set: (next) => void (target = next ? { ownerKey: next.ownerKey, onChange: next.onChange } : null),
    current: () => target,
  };
}
