// The main window's title bar follows the skin: coloured at the root's first render and after
// every change of skin (the root's skin attribute is set before, in a layout effect).
import { useEffect } from "react";
import { useStore } from "../data/store";
import { applyTitlebarColors } from "./skins";

export function useTitlebarColors(): void {
  const skin = useStore((s) => s.settings.skin);
  useEffect(() => {
    void applyTitlebarColors();
  }, [skin]);
}
