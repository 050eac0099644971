"""Command round trips page -> native -> page, measured inside the page."""
from harness import App

# The page's clock has a resolution of about 1 ms, so calls are timed in batches of 50 sequential,
# awaited calls; a batch's time divided by 50 is one sample of a call's round trip.
ROUND_TRIPS = (
    "const [cmd, n, done] = [arguments[0], arguments[1], arguments[2]];"
    "const I = window.__YX_INTERNALS__; const t = []; const batch = 50;"
    "(async () => { for (let i = 0; i < 200; i++) await I.invoke(cmd, {});"  # warm up
    "  for (let b = 0; b < n / batch; b++) { const s = performance.now();"
    "    for (let i = 0; i < batch; i++) await I.invoke(cmd, {});"
    "    t.push((performance.now() - s) / batch); }"
    "  t.sort((a, b) => a - b); done([t[Math.floor(t.length / 2)], t[Math.floor(t.length * 0.99)]]); })();"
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
            ("dictation_level round trip, 10,000 calls in batches of 50",
             f"median {med * 1000:.0f} us, p99 {p99 * 1000:.0f} us (per call, by batch)"),
            ("1 MiB argument page -> native -> page (event to self)", f"median {mib_med:.1f} ms, worst {mib_worst:.1f} ms"),
        ])
    finally:
        app.close()
    run_wallpaper(build, table)


WALLPAPER = (
    "const [size, done] = [arguments[0], arguments[1]];"
    "const bytes = new Array(size); const sig = [137, 80, 78, 71, 13, 10, 26, 10];"
    "for (let i = 0; i < size; i++) bytes[i] = i < 8 ? sig[i] : (i * 31) & 255;"
    "const s = performance.now();"
    "window.__YX_INTERNALS__.invoke('save_wallpaper_png', {bytes}).then("
    "  () => done(['ok', performance.now() - s]), e => done(['err', e]));"
)


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def run_wallpaper(build, table):
    rows = []
    for label, size in (("4 MB", 4 * 1000 * 1000), ("25 MB", 25 * 1024 * 1024)):
        app = App(build).launch()
        app.attach()
        try:
            main = app.page("main")
            before = status_kib(app.proc.pid, "VmHWM")
            result, ms = main.execute_async(WALLPAPER, size)
            after = status_kib(app.proc.pid, "VmHWM")
            rows.append((f"save_wallpaper_png {label} through the bridge",
                         f"{ms:.0f} ms ({result}), program's peak resident {before // 1024} -> {after // 1024} MiB"))
        finally:
            app.close()
    table("wallpaper overlay through the bridge (page -> native -> page)", rows)
