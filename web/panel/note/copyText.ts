// Copying a note or a History item to the clipboard. The web view may offer no asynchronous
// clipboard on the program's own scheme; then a hidden text area and the document's copy command
// do it, and the text area is always removed again.

/** Answers whether the text reached the clipboard; nothing to copy answers false. */
export async function copyText(text: string, doc: Document = document): Promise<boolean> {
  if (text === "") return false;
  const clipboard = doc.defaultView?.navigator.clipboard;
  if (clipboard?.writeText) {
    try {
      await clipboard.writeText(text);
      return true;
    } catch {
      // Refused (no permission, no focus): the copy command below may still do it.
    }
  }
  return copyWithCommand(text, doc);
}

function copyWithCommand(text: string, doc: Document): boolean {
  let area: HTMLTextAreaElement | null = null;
  const previous = doc.activeElement as HTMLElement | null;
  try {
    area = doc.createElement("textarea");
    area.value = text;
    area.readOnly = true;
    area.setAttribute("aria-hidden", "true");
    area.style.cssText = "position:fixed;top:-1000px;left:0;opacity:0;pointer-events:none";
    doc.body.appendChild(area);
    area.focus({ preventScroll: true });
    area.select();
    return doc.execCommand("copy");
  } catch {
    return false;
  } finally {
    area?.remove();
    // The copy took the focus for a moment; the control the user was in gets it back.
    previous?.focus?.({ preventScroll: true });
  }
}
