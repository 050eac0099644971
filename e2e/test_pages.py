"""Serving the embedded pages: the policy header, blocked inline scripts, path fallbacks, the panel's page
held back until the main page has painted."""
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
