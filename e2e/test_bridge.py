"""The command bridge through real pages: per-window grants, refusal texts, events between windows."""
import time

from harness import running


ACL = "Command {} not allowed by ACL"


def test_each_window_is_refused_what_it_is_not_granted(build):
    with running(build) as app:
        cases = [
            ("main", "dictation_start", {"language": None}),
            ("main", "panel_place", {"x": 0, "y": 0, "w": 10, "h": 10}),
            ("main", "plugin:window|start_dragging", {}),
            ("panel", "backup_database", {"targetVersion": 1}),
            ("panel", "set_api_key", {"key": "sk-test"}),
            ("panel", "plugin:window|show", {}),
            ("panel", "plugin:sql|load", {"db": "sqlite:vorlane.db"}),
        ]
        for window in ("main", "panel"):
            for cmd in ("greet", "panel_release", "get_current_wallpaper"):
                cases.append((window, cmd, {"name": "x"}))
        for window, cmd, args in cases:
            assert app.invoke(window, cmd, args) == ("err", ACL.format(cmd)), (window, cmd)


def test_unknown_names_are_not_found(build):
    with running(build) as app:
        for name in ("Backup_database", "backup_database ", "backup-database", "plugin:sql|nope", "nothing"):
            assert app.invoke("main", name, {}) == ("err", f"Command {name} not found"), name


def test_an_event_emitted_by_one_page_reaches_the_other(build):
    with running(build) as app:
        panel = app.page("panel")
        panel.execute_async(
            "const done = arguments[0]; const I = window.__YX_INTERNALS__; window.__got = [];"
            "const h = I.transformCallback(e => window.__got.push(e.payload));"
            "I.invoke('plugin:event|listen', {event: 'vl://e2e-ping', target: {kind: 'Any'}, handler: h})"
            ".then(id => { window.__listenId = id; done(id); });")
        for n in range(3):
            assert app.invoke("main", "plugin:event|emit", {"event": "vl://e2e-ping", "payload": {"n": n}})[0] == "ok"
        assert app.invoke("main", "plugin:event|emit_to",
                          {"target": "panel", "event": "vl://e2e-ping", "payload": {"n": 3}})[0] == "ok"
        # emitted to main only: the panel must not see it
        assert app.invoke("main", "plugin:event|emit_to",
                          {"target": "main", "event": "vl://e2e-ping", "payload": {"n": 99}})[0] == "ok"
        time.sleep(0.3)
        panel = app.page("panel")
        assert panel.execute("return window.__got") == [{"n": 0}, {"n": 1}, {"n": 2}, {"n": 3}]
        # after unlisten nothing more arrives
        panel.execute_async("const done = arguments[0];"
                            "window.__YX_INTERNALS__.invoke('plugin:event|unlisten', {event: 'vl://e2e-ping', eventId: window.__listenId}).then(done)")
        app.invoke("main", "plugin:event|emit", {"event": "vl://e2e-ping", "payload": {"n": 4}})
        time.sleep(0.3)
        assert len(app.page("panel").execute("return window.__got")) == 4


def test_a_reply_to_a_reloaded_page_is_dropped(build):
    with running(build) as app:
        main = app.page("main")
        assert app.invoke("main", "plugin:sql|load", {"db": "sqlite:slow.db"}) == ("ok", "sqlite:slow.db")
        # A query that runs for a while; the page reloads before its answer arrives.
        main.execute("window.__YX_INTERNALS__.invoke('plugin:sql|select', {db: 'sqlite:slow.db', query:"
                     " 'WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x < 40000000)"
                     " SELECT count(*) AS n FROM c', values: []}).then(v => { window.name = 'answered-old'; });"
                     "location.reload(); return true;")
        time.sleep(1)
        main = app.page("main")
        assert main.execute("return window.name") != "answered-old"
        time.sleep(8)  # the query has ended by now and its answer was dropped
        assert main.execute("return window.name") != "answered-old"
        assert app.invoke("main", "plugin:sql|select", {"db": "sqlite:slow.db", "query": "SELECT 1 AS one"}) == \
            ("ok", [{"one": 1}])
        assert app.proc.poll() is None
