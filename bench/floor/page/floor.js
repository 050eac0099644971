// The floor's page does what every page of the program does first and nothing else: its first
// script runs, it shows its window (created hidden) and paints one frame.
performance.mark("vl:first-script");
window.__YX_INTERNALS__.invoke("plugin:window|show", {}).then(() =>
  requestAnimationFrame(() => performance.mark("vl:painted")),
);
