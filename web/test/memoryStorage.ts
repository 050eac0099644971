// Test-only: a local storage of the test's own (the hosted-service library keeps its sign-in there).
import type { SignInStorage } from "../main/sync/hostedClient";

export class MemoryStorage implements SignInStorage {
  items = new Map<string, string>();
  getItem = (key: string) => this.items.get(key) ?? null;
  setItem = (key: string, value: string) => void this.items.set(key, value);
  removeItem = (key: string) => void this.items.delete(key);
}
