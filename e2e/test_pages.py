"""Serving the embedded pages: the policy header, blocked inline scripts, path fallbacks, the panel's page
held back until the main page has painted, both pages in one web process."""
from harness import LAUNCH_TIMEOUT, running, wait_until


def test_pages_are_served_with_their_policy_and_inline_scripts_are_blocked(build):
    with running(build) as app:
        main = app.page("main")
        assert main.execute("return location.href") == "yoxel://localhost/index.html"
        header = main.execute_async("const done = arguments[0];"
                                    "fetch('/index.html').then(r => done([r.status, r.headers.get('content-type'),"
                                    " r.headers.get('content-security-policy')]))")
        status, ctype, csp = header
        assert status == 200 and ctype == "text/html"
        directives = dict((d.split(" ", 1) + [""])[:2] for d in csp.split("; "))
        assert directives["style-src"] == "'self' 'unsafe-inline'"
        assert directives["script-src"].startswith("'self' 'sha256-")
        assert "nonce" not in csp
        blocked = main.execute_async(
            "const done = arguments[0]; const s = document.createElement('script');"
            "s.textContent = 'window.__inlineRan = true'; document.head.appendChild(s);"
            "setTimeout(() => done(window.__inlineRan === true), 100);")
        assert blocked is False
        styled = main.execute("const d = document.createElement('div'); d.style.color = 'rgb(1, 2, 3)';"
                              "document.body.appendChild(d); return getComputedStyle(d).color;")
        assert styled == "rgb(1, 2, 3)"
        plain_http = main.execute_async("const done = arguments[0];"
                                        "fetch('http://127.0.0.1:9/').then(() => done('sent'), e => done('blocked'))")
        assert plain_http == "blocked"


def test_unknown_paths_answer_the_main_page(build):
    with running(build) as app:
        main = app.page("main")
        fetch = ("const done = arguments[1]; fetch(arguments[0]).then(async r => done([r.status,"
                 " (await r.text()).includes('<title>Yoxel</title>')]))")
        for path in ("/", "/nested/unknown/folder", "/index", "/no-such.js"):
            assert main.execute_async(fetch, path) == [200, True], path
        panel = main.execute_async("const done = arguments[0]; fetch('/panel').then(async r =>"
                                   " done((await r.text()).includes('<title>Yoxel panel</title>')))")
        assert panel is True


def test_the_panel_page_loads_once_the_main_page_has_painted(build):
    # Both pages share one web process: the hidden panel's page waits for the main page's first
    # screen instead of competing with its start-up.
    with running(build) as app:
        main = app.page("main")
        main_ready = wait_until(lambda: main.execute(
            "const e = performance.getEntriesByName('vl:database-ready', 'measure')[0];"
            "return e ? performance.timeOrigin + e.startTime + e.duration : null;"), timeout=LAUNCH_TIMEOUT, what="the database ready")
        panel = app.page("panel")
        panel_started = panel.execute("return performance.timeOrigin")
        assert panel_started > main_ready


def test_both_pages_run_in_one_web_process(build):
    # The panel's view is related to the main one: a second web process would cost the program a
    # third more memory. Each page keeps its own window on the bridge (test_bridge.py).
    with running(build) as app:
        assert app.page("main").execute("return location.pathname") == "/index.html"
        assert app.page("panel").execute("return location.pathname") == "/panel.html"
        with open(f"/proc/{app.proc.pid}/task/{app.proc.pid}/children") as f:
            children = [int(c) for c in f.read().split()]
        names = []
        for pid in children:
            with open(f"/proc/{pid}/comm") as f:
                names.append(f.read().strip())
        assert names.count("WebKitWebProces") == 1, names
