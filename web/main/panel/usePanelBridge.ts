// The root view's one line for the panel: runs the bridge for as long as the view is mounted and
// takes the login-summon decision once the panel configuration has loaded.
import { useEffect } from "react";
import { startLoginSummon } from "./loginSummon";
import { startPanelBridge } from "./panelBridge";

export function usePanelBridge(): void {
  useEffect(() => {
    const stopBridge = startPanelBridge();
    const stopSummon = startLoginSummon();
    return () => {
      stopSummon();
      stopBridge();
    };
  }, []);
}
