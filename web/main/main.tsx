import { startMainPage } from "./startMainPage";

// When the page's script began to run (its imports evaluated), on the page's performance timeline
// for the benchmarks.
performance.mark("vl:first-script");
void startMainPage(document.getElementById("root") as HTMLElement);
