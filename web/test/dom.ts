// Page-test helpers for components drawn into jsdom: a root in the body that hands its components
// page services of their own, typing as a user does (through the value setter React listens to)
// and key presses.
import { act, createElement } from "react";
import { createRoot, type Root } from "react-dom/client";
import { createPageServices } from "../main/assembly";
import { ServicesProvider, type PageServices } from "../main/services/pageServices";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface Mounted {
  host: HTMLElement;
  /** Renders inside `ServicesProvider` with `services`. */
  root: Root;
  /** The services of this page's life: fresh ones unless the test passed its own. */
  services: PageServices;
  /** Unmounts and removes the host, and anything portalled into the body. */
  remove(): void;
}

export function mount(services: PageServices = createPageServices()): Mounted {
  const host = document.createElement("div");
  document.body.append(host);
  const inner = createRoot(host);
  const root: Root = {
    render: (node) => inner.render(createElement(ServicesProvider, { services }, node)),
    unmount: () => inner.unmount(),
  };
  return {
    host,
    root,
    services,
    remove() {
      act(() => root.unmount());
      document.body.innerHTML = "";
    },
  };
}

/** Focuses the field, sets its value and fires `event` ("input" for typing, "change" for a picked value). */
export function typeInto(field: HTMLInputElement | HTMLTextAreaElement | HTMLSelectElement, text: string, event = "input"): void {
  const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), "value")!.set!;
  act(() => {
    field.focus();
    setter.call(field, text);
    field.dispatchEvent(new Event(event, { bubbles: true }));
  });
}

export function pressKey(target: EventTarget, init: KeyboardEventInit | string, type = "keydown"): void {
  const options = typeof init === "string" ? { key: init } : init;
  act(() => void target.dispatchEvent(new KeyboardEvent(type, { bubbles: true, cancelable: true, ...options })));
}
