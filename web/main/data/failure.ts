// The page shown instead of the interface when the database cannot be opened.

export const DATABASE_FAILURE_HEADLINE = "Vorlane could not open its local database.";

/**
 * Replaces every child of `root` with one block: the headline and `error` as text. The error is
 * set as text, never parsed as markup.
 */
export function showDatabaseFailure(root: HTMLElement, error: unknown): void {
  const block = document.createElement("div");
  block.style.fontFamily = "sans-serif";
  block.style.padding = "2rem";
  const headline = document.createElement("p");
  headline.textContent = DATABASE_FAILURE_HEADLINE;
  const detail = document.createElement("p");
  detail.textContent = String(error);
  block.append(headline, detail);
  root.replaceChildren(block);
}
