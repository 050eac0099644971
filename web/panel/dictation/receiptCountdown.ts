// How long a receipt stays: 10 seconds of time while the pointer is not resting on it.

export const RECEIPT_MS = 10_000;

export class ReceiptCountdown {
  elapsedMs = 0;
  /** When the running stretch began (ms), or null while paused. */
  runningSince: number | null;

  constructor(
    now: number,
    readonly totalMs = RECEIPT_MS,
  ) {
    this.runningSince = now;
  }

  pause(now: number): void {
    if (this.runningSince === null) return;
    this.elapsedMs += now - this.runningSince;
    this.runningSince = null;
  }

  resume(now: number): void {
    if (this.runningSince === null) this.runningSince = now;
  }

  /** What is left (ms), never below 0. */
  left(now: number): number {
    const running = this.runningSince === null ? 0 : now - this.runningSince;
    return Math.max(0, this.totalMs - (this.elapsedMs + running));
  }

  expired(now: number): boolean {
    return this.left(now) === 0;
  }
}
