import { startMainPage } from "./startMainPage";

void startMainPage(document.getElementById("root") as HTMLElement);
