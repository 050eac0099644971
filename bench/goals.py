"""The performance goals, one line each: the figure, what it is measured against (the floor, or
WebKit's reply channel, in the same run), the ratio or the difference, and "met" or "not met".
Printed at the end of `make bench` from the figures the run gathered; never asserted."""

# Each goal: its name, the limit as text, and a function of the run's results answering (figure,
# against, verdict value, met) or None when the run did not measure it.


def _startup(results):
    return results.get("startup", {}).get("this build")


def _memory(results):
    return results.get("idle_and_memory", {}).get("this build")


def _against_floor_window(results, mark, limit):
    """The 1,000-task launch's `mark` against the floor's window shown."""
    s = _startup(results)
    if not s or mark not in s.get("tasks_1000", {}):
        return None
    ms, floor = s["tasks_1000"][mark], s["floor"]["window-shown"]
    return f"{ms:.0f} ms", f"floor's window shown {floor:.0f} ms", f"{ms / floor:.2f}x", ms / floor <= limit


def window_shown(results):
    return _against_floor_window(results, "window-shown", 1.2)


def brief_painted(results):
    return _against_floor_window(results, "painted", 1.5)


def memory_union(results):
    m = _memory(results)
    if not m or m["program"]["memory"]["union_mib"] is None:
        return None
    p, f = m["program"]["memory"]["union_mib"], m["floor"]["memory"]["union_mib"]
    return f"{p:.0f} MiB", f"floor {f:.0f} MiB", f"{p / f:.2f}x", p / f <= 1.2


def memory_anonymous(results):
    m = _memory(results)
    if not m or m["program"]["memory"]["union_anon_mib"] is None:
        return None
    p, f = m["program"]["memory"]["union_anon_mib"], m["floor"]["memory"]["union_anon_mib"]
    return f"{p:.0f} MiB", f"floor {f:.0f} MiB", f"floor + {p - f:.0f} MiB", p - f <= 30


def memory_growth(results):
    m = _memory(results)
    grown = m and m.get("program_50000")
    if not grown or grown["memory"]["union_mib"] is None:
        return None
    per = (grown["memory"]["union_mib"] - m["program"]["memory"]["union_mib"]) / 49
    return f"{per:.2f} MiB per 1,000 tasks", "1,000 -> 50,000 tasks", f"{per:.2f} MiB", per <= 1.0


def native_kept(results):
    m = _memory(results)
    grown = m and m.get("program_50000")
    if not grown:
        return None
    ui_1k = m["program"]["memory"]["processes"]["UI"]["anon_mib"]
    ui_50k = grown["memory"]["processes"]["UI"]["anon_mib"]
    return (f"{ui_50k:.0f} MiB", f"1,000 tasks {ui_1k:.0f} MiB", f"+{ui_50k - ui_1k:.0f} MiB",
            ui_50k - ui_1k <= 5)


def startup_50000(results):
    m = _memory(results)
    grown = m and m.get("program_50000")
    if not grown or not grown.get("window_shown_ms") or not m["program"].get("window_shown_ms"):
        return None
    ms, base = grown["window_shown_ms"], m["program"]["window_shown_ms"]
    return f"{ms:.0f} ms", f"1,000 tasks {base:.0f} ms", f"{ms / base:.2f}x", ms / base <= 1.1


def _first_ranking(figures):
    if not figures:
        return None
    return f"{figures['cold_ms']:.2f} ms", "-", "-", figures["cold_ms"] <= 2.0


def ranking(results):
    return _first_ranking(results.get("bench_brief", {}).get("page_10000"))


def ranking_dated(results):
    return _first_ranking(results.get("bench_brief", {}).get("page_10000_dated"))


def planner(results):
    p = results.get("bench_planner")
    if not p:
        return None
    return f"{p['preview_ms']:.1f} ms", "one frame 16 ms", f"{p['preview_ms'] / 16:.2f}x", p["preview_ms"] <= 16


def round_trip(results):
    b = results.get("bench_bridge")
    if not b:
        return None
    r = b["round_trip_ms"] / b["reply_channel_ms"]
    return (f"{b['round_trip_ms'] * 1000:.0f} us", f"reply channel {b['reply_channel_ms'] * 1000:.0f} us", f"{r:.2f}x",
            r <= 1.1)


GOALS = [
    ("window shown, 1,000 tasks", "<= 1.2x the floor's window shown", window_shown),
    ("Brief painted, 1,000 tasks", "<= 1.5x the floor's window shown", brief_painted),
    ("memory: union of resident pages", "<= 1.2x the floor's", memory_union),
    ("memory: anonymous (union)", "<= the floor's + 30 MiB", memory_anonymous),
    ("memory growth with tasks", "<= 1 MiB per 1,000 tasks", memory_growth),
    ("native process after loading 50,000 tasks", "nothing kept (UI anonymous <= +5 MiB)", native_kept),
    ("start-up with 50,000 tasks: window shown", "independent of the task count (<= 1.1x)", startup_50000),
    ("ranking 10,000 tasks and the brief, first call in the page", "<= 2 ms", ranking),
    ("the same, 3,000 of the tasks due, 1 in 29 planned", "<= 2 ms", ranking_dated),
    ("planner: one pointer move, 200 overlapping blocks", "<= 16 ms", planner),
    ("command round trip", "<= 1.1x WebKit's reply channel", round_trip),
]


def print_goals(table, results):
    """One row per goal; answers {goal: True/False/None (not measured)} for the JSON."""
    rows, verdicts = [], {}
    for name, limit, measure in GOALS:
        figures = measure(results)
        if figures is None:
            rows.append((name, f"not measured in this run (goal {limit})"))
            verdicts[name] = None
            continue
        figure, against, ratio, met = figures
        rows.append((name, f"{figure}; {against}; {ratio}; goal {limit}: {'met' if met else 'not met'}"))
        verdicts[name] = met
    table("goals (figure; measured against; ratio; goal: met / not met)", rows)
    return verdicts
