// What the panel's intent handlers post back to the panel: the bridge's own posts.
import type { FilingResult, RewriteResult } from "../../shared/panel/protocol";

export interface PanelPosts {
  /** Asks for a fresh snapshot to go out (merged with other changes). */
  snapshot(): void;
  filed(result: FilingResult): void;
  rewrote(result: RewriteResult): void;
}
