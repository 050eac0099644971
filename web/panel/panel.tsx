import { startPanelPage } from "./startPanelPage";

void startPanelPage(document.getElementById("root") as HTMLElement);
