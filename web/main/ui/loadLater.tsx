// Components whose module is a script of its own: loaded the first time one is drawn, or earlier
// when asked (`preload`), so that the page's first script does not carry them. A component whose
// module has come draws at once; before that it draws nothing until its module has come.
import { createElement, Suspense, use, type ComponentType, type ReactNode } from "react";

export interface LaterComponent<P extends object> {
  (props: P): ReactNode;
  /** Starts loading the module (once); answers when it has come. */
  preload(): Promise<unknown>;
  /** Whether the module has come: the component then draws at once. */
  isLoaded(): boolean;
}

export function later<P extends object>(load: () => Promise<ComponentType<P>>): LaterComponent<P> {
  let loaded: ComponentType<P> | null = null;
  let loading: Promise<ComponentType<P>> | null = null;
  const preload = () =>
    (loading ??= load().then((component) => {
      loaded = component;
      return component;
    }));
  // The same elements whether or not the module has come, so that a component first drawn while
  // it was on its way keeps its state when drawn again after it came. Until then it draws nothing
  // (`use` waits for the module); once the module has come, nothing waits.
  function Loaded(props: P) {
    return createElement(loaded ?? use(preload()), props);
  }
  const View = (props: P) => (
    <Suspense fallback={null}>
      <Loaded {...props} />
    </Suspense>
  );
  return Object.assign(View, { preload, isLoaded: () => loaded !== null });
}
