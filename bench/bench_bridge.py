"""Command round trips page -> native -> page, measured inside the page, beside WebKit's own reply
channel measured in the same run: the floor's bare "yx-echo" handler (bench/floor), which answers
at once on the UI thread. Launches of the floor and of the program alternate; each figure is the
median of the launches' medians."""
import statistics

import startup
from harness import App

# The page's clock has a resolution of about 1 ms, so calls are timed in batches of 50 sequential,
# awaited calls; a batch's time divided by 50 is one sample of a call's round trip. `call` is one
# call: the page API's invoke of a command, or a bare post to the floor's echo handler of the message
# that invoke posts for the same command (same size, no JSON made or read on either side).
ROUND_TRIPS = (
    "const [cmd, n, bare, done] = [arguments[0], arguments[1], arguments[2], arguments[3]];"
    "const I = window.__YX_INTERNALS__; const t = []; const batch = 50;"
    "const h = window.webkit.messageHandlers['yx-echo'];"
    "const call = bare ? () => h.postMessage({key: '0123456789abcdef0123456789abcdef', cmd, payload: '{}'})"
    "  : () => I.invoke(cmd, {});"
    "(async () => { for (let i = 0; i < 200; i++) await call();"  # warm up
    "  for (let b = 0; b < n / batch; b++) { const s = performance.now();"
    "    for (let i = 0; i < batch; i++) await call();"
    "    t.push((performance.now() - s) / batch); }"
    "  t.sort((a, b) => a - b); done([t[Math.floor(t.length / 2)], t[Math.floor(t.length * 0.99)]]); })();"
)
COMMAND = "dictation_level"


def round_trips(build, launches=3, calls=5000):
    """[(command median, p99)], [(channel median, p99)] in ms, one per launch, alternated."""
    startup.WINDOW_MAPPED = startup.WINDOW_MAPPED or f"{build}/bench/xwatch/yx_window_mapped"
    variant = startup.Variant("this build", build)
    command, channel = [], []
    for _ in range(launches):
        app, page, _ = startup.launch(variant, "floor")
        try:
            channel.append(page.execute_async(ROUND_TRIPS, COMMAND, calls, True))
        finally:
            app.close()
        app = App(build).launch()
        app.attach()
        try:
            command.append(app.page("panel").execute_async(ROUND_TRIPS, COMMAND, calls, False))
        finally:
            app.close()
    return command, channel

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
    command, channel = round_trips(build)
    med = statistics.median
    cmd_med, cmd_p99 = med(c[0] for c in command), med(c[1] for c in command)
    chan_med, chan_p99 = med(c[0] for c in channel), med(c[1] for c in channel)
    app = App(build).launch()
    app.attach()
    try:
        mib_med, mib_worst = app.page("main").execute_async(MIB_EVENT)
    finally:
        app.close()
    table(f"command bridge (measured in the page; {len(command)} launches each, alternated)", [
        (f"{COMMAND} round trip, batches of 50",
         f"median {cmd_med * 1000:.0f} us, p99 {cmd_p99 * 1000:.0f} us (per call, by batch)"),
        ("WebKit's reply channel (the floor's bare echo handler, same message)",
         f"median {chan_med * 1000:.0f} us, p99 {chan_p99 * 1000:.0f} us ({cmd_med / chan_med:.2f}x)"),
        ("1 MiB argument page -> native -> page (event to self)", f"median {mib_med:.1f} ms, worst {mib_worst:.1f} ms"),
    ])
    run_wallpaper(build, table)
    return {"round_trip_ms": cmd_med, "round_trip_p99_ms": cmd_p99, "reply_channel_ms": chan_med,
            "reply_channel_p99_ms": chan_p99}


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
