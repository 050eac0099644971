"""The command bridge through real pages: per-window grants, refusal texts, events between windows,
and what a frame inside a page or a careless page may send."""
import os
import time

from harness import forget_api_key, running, wait_until

FOREIGN = "commands are only accepted from the program's own pages"



def invoke_built(page, cmd, build_args):
    """Calls `cmd` from `page` with arguments that the page builds itself (values WebDriver could not
    carry) by running `build_args`, a function body that returns them. A body that returns a string
    sends that string as the arguments' JSON text: a page that replaces JSON.stringify can send any
    text, also one nested deeper than any JSON.stringify would write."""
    return page.execute_async(
        "const done = arguments[1]; const args = (() => {" + build_args + "})();"
        "const stringify = JSON.stringify; if (typeof args === 'string') JSON.stringify = () => args;"
        "const answer = window.__YX_INTERNALS__.invoke(arguments[0], args); JSON.stringify = stringify;"
        "answer.then(v => done(['ok', v]), e => done(['err', e]));", cmd)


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
        # The database runs its statements in order: once a query asked for after the slow one has
        # its answer, the slow one has ended and its answer has gone out (to a page that is gone).
        # On a loaded machine the slow one can run for a minute.
        main.execute("window.__YX_INTERNALS__.invoke('plugin:sql|select', {db: 'sqlite:slow.db', query: 'SELECT 1 AS one',"
                     " values: []}).then(v => { window.__after = ['ok', v]; }, e => { window.__after = ['err', e]; });")
        after = wait_until(lambda: main.execute("return window.__after || null"), timeout=180,
                           what="the answer to a query asked for after the slow one")
        assert after == ["ok", [{"one": 1}]]
        assert main.execute("return window.name") != "answered-old"
        assert app.proc.poll() is None


def test_only_the_page_api_in_the_top_frame_may_call(build):
    with running(build) as app:
        try:
            assert app.invoke("main", "set_api_key", {"key": "sk-kept"}) == ("ok", None)
            main = app.page("main")
            main.execute("const f = document.createElement('iframe'); f.setAttribute('sandbox', 'allow-scripts');"
                         "f.src = 'about:blank'; document.body.appendChild(f);")
            time.sleep(0.5)
            main.request("POST", main.s("/frame"), {"id": 0})
            # The frame has no page API, and the message handler it can reach answers it nothing.
            assert main.execute("return typeof window.__YX_INTERNALS__") == "undefined"
            post = ("const done = arguments[1]; window.webkit.messageHandlers.yx.postMessage(arguments[0])"
                    ".then(v => done(['ok', v]), e => done(['err', e.message]));")
            assert main.execute_async(post, {"cmd": "get_api_key", "payload": "{}"}) == ["err", FOREIGN]
            assert main.execute_async(post, {"cmd": "set_api_key", "payload": '{"key":"sk-stolen"}'}) == \
                ["err", FOREIGN]
            main.request("POST", main.s("/frame/parent"), {})
            # Nor does a script of the page itself that bypasses the page API.
            assert main.execute_async(post, {"cmd": "get_api_key", "payload": "{}"}) == ["err", FOREIGN]
            assert app.invoke("main", "get_api_key") == ("ok", "sk-kept")
        finally:
            forget_api_key()


def test_no_request_ends_the_program(build):
    deep = "const v = '['.repeat(50000) + ']'.repeat(50000); return "
    nesting = "invalid args for command `{}`: the arguments are nested deeper than 512 levels"
    label = "invalid args `target`: expected a window label"
    cases = [
        # a name is compared whole, a NUL in it included (shown as U+FFFD in the text)
        ("main", "backup_database\u0000junk", "return {targetVersion: 3}", "Command backup_database\ufffdjunk not found"),
        ("panel", "plugin:event|emit", deep + "'{\"event\":\"vl://x\",\"payload\":' + v + '}'",
         nesting.format("plugin:event|emit")),
        ("panel", "plugin:event|emit_to", deep + "'{\"target\":\"main\",\"event\":\"vl://x\",\"payload\":' + v + '}'",
         nesting.format("plugin:event|emit_to")),
        ("main", "plugin:sql|execute",
         deep + "'{\"db\":\"sqlite:vorlane.db\",\"query\":\"SELECT $1\",\"values\":[' + v + ']}'",
         nesting.format("plugin:sql|execute")),
        ("panel", "plugin:event|emit_to", "return {event: 'vl://x'}", label),
        ("panel", "plugin:event|emit_to", "return {target: null, event: 'vl://x'}", label),
        ("panel", "plugin:event|emit_to", "return {target: 3, event: 'vl://x'}", label),
        ("panel", "plugin:event|emit_to", "return {target: {kind: 'Any', label: 3}, event: 'vl://x'}", label),
        ("panel", "plugin:webview|webview_size", "return {label: 5}", "invalid args `label`: expected a string"),
        ("panel", "plugin:window|monitor_from_point", "return {x: 'a', y: 0}", "invalid args `x`: expected a number"),
        ("main", "plugin:window|set_size", "return {value: {type: 'Logical', width: 'a', height: 1}}",
         "invalid args `value`: expected a size"),
        ("main", "plugin:window|set_position", "return {value: {type: 'Logical', x: 1e300, y: 1}}",
         "invalid args `value`: expected a position"),
        # byte bodies reach the command as bytes; what JSON cannot carry is refused
        ("main", "backup_database", "return new Uint8Array([1, 2, 3])",
         "invalid args `targetVersion` for command `backup_database`: command backup_database expected a value for "
         "key targetVersion but the IPC call used a bytes payload"),
        ("main", "backup_database", "return new Uint8Array([1, 2, 3]).buffer",
         "invalid args `targetVersion` for command `backup_database`: command backup_database expected a value for "
         "key targetVersion but the IPC call used a bytes payload"),
        ("main", "backup_database", "return () => 3",
         "invalid args for command `backup_database`: expected a JSON object of arguments or a byte body"),
    ]
    with running(build) as app:
        for window, cmd, build_args, text in cases:
            page = app.page(window)
            assert invoke_built(page, cmd, build_args) == ["err", text], (window, cmd, build_args)
        assert not os.path.exists(os.path.join(app.home, ".local/share/app.yoxel.vorlane/vorlane.pre-v3.bak"))
        # A byte body where no argument is read, and a nesting within the limit, still work.
        assert invoke_built(app.page("main"), "plugin:app|name", "return new Uint8Array(4)") == \
            ["err", "expected a JSON object of arguments"]
        assert invoke_built(
            app.page("panel"), "plugin:event|emit", "let v = 0; for (let i = 0; i < 500; i++) v = [v]; return "
            "{event: 'vl://x', payload: v}") == ["ok", None]
        assert app.proc.poll() is None
        assert app.invoke("main", "plugin:app|name")[0] == "ok"
