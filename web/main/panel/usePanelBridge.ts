// The root view's one line for the panel: runs the bridge for as long as the view is mounted and
// takes the login-summon decision once the panel configuration has loaded.
import { useEffect } from "react";
import { useServices } from "../services/pageServices";
import { startPanelBridge } from "./panelBridge";

export function usePanelBridge(): void {
  const services = useServices();
  useEffect(() => {
    const stopBridge = startPanelBridge(services);
    const stopSummon = services.loginSummon.start();
    return () => {
      stopSummon();
      stopBridge();
    };
  }, [services]);
}
