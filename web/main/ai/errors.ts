// The kinds of AI failure callers tell apart. Each carries the text of its message; callers map the
// kind to their own words for the user.

/** A failure for which another model is worth trying; `status` is the HTTP status when there was one. */
export class AiTransientError extends Error {
  declare readonly status?: number;
  constructor(message: string, status?: number) {
    super(message);
    this.name = "AiTransientError";
    if (status !== undefined) this.status = status;
  }
}

/** The signed-in route answered 429: the account's AI allowance is spent. */
export class AiQuotaError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "AiQuotaError";
  }
}

/** Neither a usable sign-in nor an own key could authorise the request. */
export class AiAuthError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "AiAuthError";
  }
}
