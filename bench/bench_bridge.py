"""Command round trips page -> native -> page, measured inside the page."""
from harness import App

ROUND_TRIPS = (
    "const [cmd, n, done] = [arguments[0], arguments[1], arguments[2]];"
    "const I = window.__YX_INTERNALS__; const t = [];"
    "(async () => { for (let i = 0; i < 200; i++) await I.invoke(cmd, {});"  # warm up
    "  for (let i = 0; i < n; i++) { const s = performance.now(); await I.invoke(cmd, {}); t.push(performance.now() - s); }"
    "  t.sort((a, b) => a - b); done([t[Math.floor(n / 2)], t[Math.floor(n * 0.99)]]); })();"
)

MIB_EVENT = (
    "const done = arguments[0]; const I = window.__YX_INTERNALS__;"
    "const text = 'x'.repeat(1 << 20); const t = []; let resolve;"
    "const h = I.transformCallback(e => resolve());"
    "I.invoke('plugin:event|listen', {event: 'bench-echo', target: {kind: 'Any'}, handler: h}).then(async () => {"
    "  for (let i = 0; i < 20; i++) { const got = new Promise(r => resolve = r); const s = performance.now();"
    "    await I.invoke('plugin:event|emit_to', {target: 'main', event: 'bench-echo', payload: text}); await got;"
    "    t.push(performance.now() - s); }"
    "  t.sort((a, b) => a - b); done([t[10], t[19]]); });"
)


def run(build, table):
    app = App(build).launch()
    app.attach()
    try:
        panel = app.page("panel")
        med, p99 = panel.execute_async(ROUND_TRIPS, "dictation_level", 10000)
        main = app.page("main")
        mib_med, mib_worst = main.execute_async(MIB_EVENT)
        table("command bridge (measured in the page)", [
            ("dictation_level round trip, 10,000 calls", f"median {med * 1000:.0f} us, p99 {p99 * 1000:.0f} us"),
            ("1 MiB argument page -> native -> page (event to self)", f"median {mib_med:.1f} ms, worst {mib_worst:.1f} ms"),
        ])
    finally:
        app.close()
