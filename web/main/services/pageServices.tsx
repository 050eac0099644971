// The page's services (the AI client, the hosted client and sync, the background queues, the
// page-life decisions, ...): one object, built once by the page's start (`main/assembly.ts`) and
// handed down, to components through `ServicesProvider`/`useServices`, to other modules as an
// argument. A test builds its own with fakes instead of resetting state kept in modules.
//
// This module sits below every service, so it cannot name them: each service's module adds its
// own entry to `PageServices` (`declare module "../services/pageServices"`), and the assembly,
// which sits above them all, fills every entry in.
import { createContext, useContext, type ReactNode } from "react";

export interface PageServices {}

const ServicesContext = createContext<PageServices | null>(null);

export function ServicesProvider({ services, children }: { services: PageServices; children?: ReactNode }) {
  return <ServicesContext.Provider value={services}>{children}</ServicesContext.Provider>;
}

/** The page's services; a component rendered outside `ServicesProvider` is a fault of its caller. */
export function useServices(): PageServices {
  const services = useContext(ServicesContext);
  if (services === null) throw new Error("useServices: no ServicesProvider above this component");
  return services;
}
